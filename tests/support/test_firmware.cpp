/*
 * Builds a firmware image and the matching updater state for Write tests, and compares flash dumps
 * with that image. The constructor fills the whole image with 0xFF and writes seeded pseudo-random
 * bytes into the start of each range. It then builds each range's blocks and checksum over the
 * whole range and cuts the block lists to the requested counts, so the checksum still covers the
 * 0xFF tail. Full passes -1 for both counts, which means whole ranges plus signature blocks.
 */
#include "support/test_firmware.h"

#include "image/image_range.h"
#include "image/signature.h"

#include <algorithm>
#include <random>

namespace qr5820::test {
namespace {

constexpr Version kMainVersion = {'V', '1', '.', '0', '0', '.', '0', '0'};
constexpr Version kBootVersion = {'B', '1', '.', '0', '0', '.', '0', '0'};

void FillRandom(FirmwareImage& image, uint32_t first, uint32_t count, std::mt19937& random) {
    // first is a flash address; subtracting kFlashBase turns it into an image offset.
    for (uint32_t i = 0; i < count; ++i) image.At(first - kFlashBase + i) = static_cast<uint8_t>(random());
}

void WriteSignature(FirmwareImage& image, uint32_t offset, const Version& version) {
    for (size_t i = 0; i < kModelSignature.size(); ++i) image.At(offset + static_cast<uint32_t>(i)) = kModelSignature[i];
    for (size_t i = 0; i < version.size(); ++i) image.At(offset + kVersionOffsetInBlock + static_cast<uint32_t>(i)) = version[i];
}

std::pair<uint32_t, uint32_t> Bounds(Range range) {
    return range == Range::Main ? std::pair{kMainRangeFirst, kMainRangeLast} : std::pair{kBootRangeFirst, kBootRangeLast};
}

}  // namespace

TestFirmware TestFirmware::Full() { return TestFirmware(-1, -1, true); }

TestFirmware TestFirmware::Short(int mainBlocks, int bootBlocks) { return TestFirmware(mainBlocks, bootBlocks, false); }

TestFirmware::TestFirmware(int mainBlocks, int bootBlocks, bool signatures) : image_(std::make_shared<FirmwareImage>()) {
    image_->Fill(0xFF);
    // One generator feeds both ranges in turn, so the boot bytes depend on how many main bytes
    // were drawn first. The fixed seed gives the same image on every run.
    std::mt19937 random(5820);
    const uint32_t mainBytes = kMainRangeLast - kMainRangeFirst + 1;
    const uint32_t bootBytes = kBootRangeLast - kBootRangeFirst + 1;
    FillRandom(*image_, kMainRangeFirst, mainBlocks < 0 ? mainBytes : mainBlocks * ImageBlock::kCapacity, random);
    FillRandom(*image_, kBootRangeFirst, bootBlocks < 0 ? bootBytes : bootBlocks * ImageBlock::kCapacity, random);
    if (signatures) {
        WriteSignature(*image_, kMainSignatureOffset, kMainVersion);
        WriteSignature(*image_, kBootSignatureOffset, kBootVersion);
    }

    ImageRange main{kMainRangeFirst, kMainRangeLast, 0, {}};
    BuildRange(*image_, main);
    ImageRange boot{kBootRangeFirst, kBootRangeLast, 0, {}};
    BuildRange(*image_, boot);
    if (mainBlocks >= 0) main.blocks.resize(static_cast<size_t>(mainBlocks));
    if (bootBlocks >= 0) boot.blocks.resize(static_cast<size_t>(bootBlocks));

    state_.mainVersion = kMainVersion;
    state_.bootVersion = kBootVersion;
    state_.mainChecksum = main.checksum;
    state_.mainBlocks = main.blocks;
    state_.bootBlocks = boot.blocks;
}

bool TestFirmware::MatchesFlash(const std::vector<unsigned char>& flash, Range range) const {
    // A dump of any size other than the whole image fails instead of being compared in part.
    if (flash.size() != FirmwareImage::kSize) return false;
    const auto [first, last] = Bounds(range);
    for (uint32_t address = first; address <= last; ++address)
        if (flash[address - kFlashBase] != image_->At(address - kFlashBase)) return false;
    return true;
}

bool TestFirmware::FlashIsErased(const std::vector<unsigned char>& flash, Range range) {
    if (flash.size() != FirmwareImage::kSize) return false;
    const auto [first, last] = Bounds(range);
    // last is inclusive, hence the +1 on the end iterator.
    return std::all_of(flash.begin() + (first - kFlashBase), flash.begin() + (last - kFlashBase) + 1,
                       [](unsigned char b) { return b == 0xFF; });
}

}  // namespace qr5820::test
