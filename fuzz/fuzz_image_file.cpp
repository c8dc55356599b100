// Fuzz target: arbitrary bytes as the S-record text of a firmware file, through the whole image
// preparation that a Write runs. Beyond "no crash" it checks on every input that a refused file
// leaves nothing to write, and that an accepted file's blocks lie inside their ranges and carry
// exactly the image's bytes, with the checksums of a plain sum over the image.

#include "image/image_loader.h"
#include "image/image_range.h"
#include "update/image_state.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace qr5820 {
namespace {

void Require(bool property) {
    if (!property) std::abort();
}

uint16_t PlainSum(const FirmwareImage& image, uint32_t first, uint32_t last) {
    uint32_t sum = 0;
    for (uint32_t address = first; address <= last; ++address) sum += image.At(address - kFlashBase);
    return static_cast<uint16_t>(sum);
}

// The blocks cover first..last in order, and their bytes are the image's.
void CheckBlocks(const FirmwareImage& image, const BlockList& blocks, uint32_t first, uint32_t last) {
    uint32_t next = first;
    for (const ImageBlock& block : blocks) {
        Require(block.address == next && block.length >= 1 && block.length <= ImageBlock::kCapacity);
        Require(block.address + block.length - 1u <= last);
        for (uint16_t i = 0; i < block.length; ++i) Require(block.data[i] == image.At(block.address - kFlashBase + i));
        next = block.address + block.length;
    }
    Require(next == last + 1);
}

}  // namespace
}  // namespace qr5820

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace qr5820;
    // One image for the process, as each program has; every preparation refills it.
    static FirmwareImage image;
    // Handed over as the program's own scrambled text: the loader descrambles it back into these bytes.
    std::vector<uint8_t> scrambled(data, data + size);
    ImageLoader::Descramble(scrambled);

    UpdaterState state;
    PreparedImage prepared;
    const bool valid = LoadImageIntoState(state, image, ImageSource{scrambled, {}, false}, prepared);
    if (!valid) {
        Require(state.mainBlocks.empty() && state.bootBlocks.empty());
        Require(prepared.mainBlocks.empty() && prepared.bootBlocks.empty());
        return 0;
    }
    CheckBlocks(image, state.mainBlocks, kMainRangeFirst, kMainRangeLast);
    CheckBlocks(image, state.bootBlocks, kBootRangeFirst, kBootRangeLast);
    Require(state.mainChecksum == PlainSum(image, kMainRangeFirst, kMainRangeLast));
    Require(prepared.bootChecksum == PlainSum(image, kBootRangeFirst, kBootRangeLast));
    return 0;
}
