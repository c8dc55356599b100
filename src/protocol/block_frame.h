#pragma once
// The frames of the erase and block exchanges.

#include <array>
#include <cstdint>
#include <span>

namespace qr5820 {

constexpr int kBlockFrameOverhead = 7;  // 'X', 4 address bytes, length, checksum
constexpr uint16_t kBlockDataCapacity = 128;

struct BlockFrame {
    std::array<uint8_t, kBlockDataCapacity + kBlockFrameOverhead> bytes{};
    uint16_t size = 0;
};

// 'X', address (most significant first), n, n data bytes, sum of the data bytes modulo 256.
// Data longer than the capacity is cut to it; callers never pass any.
BlockFrame BuildBlockFrame(uint32_t address, std::span<const uint8_t> data);

// 'R' and the sector as two decimal digits.
std::array<uint8_t, 3> EraseCommand(int sector);

}  // namespace qr5820
