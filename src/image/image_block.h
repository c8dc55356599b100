#pragma once
// One transfer unit to the radio, and an ordered list of them.

#include <array>
#include <cstdint>
#include <vector>

namespace qr5820 {

struct ImageBlock {
    static constexpr uint16_t kCapacity = 128;

    uint16_t length = 0;   // valid bytes in data, 1..128
    uint32_t address = 0;  // flash address of data[0]
    std::array<uint8_t, kCapacity> data{};  // bytes past length are 0xFF
};

// Value semantics: copying a list copies every block.
using BlockList = std::vector<ImageBlock>;

}  // namespace qr5820
