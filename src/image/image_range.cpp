#include "image/image_range.h"

namespace qr5820 {
namespace {

ImageBlock EmptyBlock(uint32_t address) {
    ImageBlock block;
    block.address = address;
    block.data.fill(0xFF);
    return block;
}

}  // namespace

void BuildRange(const FirmwareImage& image, ImageRange& range) {
    range.blocks.clear();
    const uint32_t count = range.last - range.first + 1;
    const uint32_t baseOffset = range.first - kFlashBase;
    range.blocks.reserve(count / ImageBlock::kCapacity + 1);

    ImageBlock block = EmptyBlock(range.first);
    uint32_t sum = 0;
    for (uint32_t j = 0; j < count; ++j) {
        if (block.length == ImageBlock::kCapacity) {
            const uint32_t next = block.address + ImageBlock::kCapacity;
            range.blocks.push_back(block);
            block = EmptyBlock(next);
        }
        const uint8_t byte = image.At(baseOffset + j);
        block.data[block.length++] = byte;
        sum += byte;
    }
    if (block.length > 0) range.blocks.push_back(block);
    range.checksum = static_cast<uint16_t>(sum);
}

}  // namespace qr5820
