#pragma once
// Cutting a flash region of the image into transfer blocks, with its 16-bit sum.

#include "image/firmware_image.h"
#include "image/image_block.h"

#include <cstddef>
#include <cstdint>

namespace qr5820 {

constexpr uint32_t kMainRangeFirst = 0x08008000;
constexpr uint32_t kMainRangeLast = 0x080FFFEF;
constexpr uint32_t kBootRangeFirst = 0x08004000;
constexpr uint32_t kBootRangeLast = 0x08007FFF;

struct ImageRange {
    uint32_t first = 0;     // flash address of the region's first byte
    uint32_t last = 0;      // flash address of its last byte, inclusive
    uint16_t checksum = 0;  // sum of the region's bytes modulo 0x10000, set by BuildRange
    BlockList blocks;       // the region in 128-byte blocks, set by BuildRange
};

// The 16-bit sum of the region's bytes, as BuildRange sets it. A region outside the image throws
// std::out_of_range.
uint16_t RangeChecksum(const FirmwareImage& image, uint32_t first, uint32_t last);

// How many blocks BuildRange cuts the region into.
size_t RangeBlockCount(uint32_t first, uint32_t last);

// Replaces range.blocks with the region's bytes in ascending blocks of 128 (the last one 1..128,
// padded with 0xFF) and sets range.checksum. A region outside the image throws std::out_of_range.
void BuildRange(const FirmwareImage& image, ImageRange& range);

}  // namespace qr5820
