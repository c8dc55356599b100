#pragma once
// The wire frames that the write procedures build themselves.

#include "image/image_block.h"

#include <array>
#include <cstdint>

namespace qr5820 {

constexpr int kBlockFrameOverhead = 7;  // 'X', 4 address bytes, length, checksum

struct BlockFrame {
    std::array<uint8_t, ImageBlock::kCapacity + kBlockFrameOverhead> bytes{};
    uint16_t size = 0;
};

// 'X', address (most significant first), n, n data bytes, sum of the data bytes modulo 256.
// Blocks longer than the capacity are cut to it; callers never pass one.
BlockFrame BuildBlockFrame(const ImageBlock& block);

// 'R' and the sector as two decimal digits.
std::array<uint8_t, 3> EraseCommand(int sector);

}  // namespace qr5820
