#include "image/image_range.h"

#include <algorithm>

namespace qr5820 {

void BuildRange(const FirmwareImage& image, ImageRange& range) {
    range.blocks.clear();
    const uint32_t count = range.last - range.first + 1;
    const std::span<const uint8_t> bytes = image.Bytes(range.first - kFlashBase, count);
    range.blocks.reserve(count / ImageBlock::kCapacity + 1);

    uint32_t sum = 0;
    for (uint32_t done = 0; done < count; done += ImageBlock::kCapacity) {
        ImageBlock& block = range.blocks.emplace_back();
        block.address = range.first + done;
        block.length = static_cast<uint16_t>(std::min<uint32_t>(ImageBlock::kCapacity, count - done));
        const auto data = bytes.subspan(done, block.length);
        std::copy(data.begin(), data.end(), block.data.begin());
        std::fill(block.data.begin() + block.length, block.data.end(), uint8_t{0xFF});
        for (uint8_t byte : data) sum += byte;
    }
    range.checksum = static_cast<uint16_t>(sum);
}

}  // namespace qr5820
