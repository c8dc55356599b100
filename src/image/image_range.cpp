/*
 * Gives a flash address range its 16-bit byte sum and cuts it into 128-byte transfer blocks.
 * Addresses become image offsets by subtracting the flash base, and the image's range check
 * rejects regions outside it.
 */
#include "image/image_range.h"

#include "image/byte_sum.h"

#include <algorithm>

namespace qr5820 {

uint16_t RangeChecksum(const FirmwareImage& image, uint32_t first, uint32_t last) {
    return static_cast<uint16_t>(SumBytes(image.Bytes(first - kFlashBase, last - first + 1)));
}

size_t RangeBlockCount(uint32_t first, uint32_t last) {
    // This is the ceiling of the byte count over 128. The main range's 1015792 bytes give 7936
    // blocks.
    const size_t count = size_t{last} - first + 1;
    return (count + ImageBlock::kCapacity - 1) / ImageBlock::kCapacity;
}

void BuildRange(const FirmwareImage& image, ImageRange& range) {
    range.blocks.clear();
    const uint32_t count = range.last - range.first + 1;
    const std::span<const uint8_t> bytes = image.Bytes(range.first - kFlashBase, count);
    range.blocks.reserve(RangeBlockCount(range.first, range.last));
    for (uint32_t done = 0; done < count; done += ImageBlock::kCapacity) {
        ImageBlock& block = range.blocks.emplace_back();
        block.address = range.first + done;
        // Only the final block can be short. For the main range it holds 112 bytes, and the rest
        // of its data is padded with 0xFF.
        block.length = static_cast<uint16_t>(std::min<uint32_t>(ImageBlock::kCapacity, count - done));
        const auto data = bytes.subspan(done, block.length);
        std::copy(data.begin(), data.end(), block.data.begin());
        std::fill(block.data.begin() + block.length, block.data.end(), uint8_t{0xFF});
    }
    range.checksum = RangeChecksum(image, range.first, range.last);
}

}  // namespace qr5820
