/*
 * Checks that BuildRange cuts a flash address range of a FirmwareImage into 128-byte blocks, with
 * a shorter last block, fills each block from the image and sums the range's bytes into a 16-bit
 * checksum. A table of ranges over a blank image checks block counts, addresses, lengths and
 * checksums, and that RangeBlockCount and RangeChecksum agree with the built range. A second test
 * uses patterned bytes to check each block's contents and the 0xFF padding after the last block's
 * length.
 */
#include "image/image_range.h"

#include <gtest/gtest.h>

#include <numeric>

namespace qr5820 {
namespace {

struct RangeCase {
    const char* name;
    uint32_t first, last;
    size_t blockCount;
    uint16_t lastLength;
    uint32_t lastAddress;
    uint16_t blankChecksum;  // over an image of 0xFF only
};

std::ostream& operator<<(std::ostream& os, const RangeCase& c) { return os << c.name; }

// Over 0xFF the checksum is 255 times the byte count, kept to 16 bits. MainRange is 7935 full
// blocks and 112 bytes, 1015792 bytes in all, and 1015792 × 255 = 259026960 leaves 0x7010.
// TwoFullBlocks gives 256 × 255 = 0xFF00.
const RangeCase kRangeCases[] = {
    // name            first            last             blocks  last length  last address   blank checksum
    {"MainRange",      kMainRangeFirst, kMainRangeLast,  7936,   112,         0x080FFF80,    0x7010},
    {"BootRange",      kBootRangeFirst, kBootRangeLast,  128,    128,         0x08007F80,    0xC000},
    {"TwoFullBlocks",  0x08000000,      0x080000FF,      2,      128,         0x08000080,    0xFF00},
    {"SingleByte",     0x080FFFFF,      0x080FFFFF,      1,      1,           0x080FFFFF,    0x00FF},
};

class BuildRangeOverBlankImage : public ::testing::TestWithParam<RangeCase> {};

TEST_P(BuildRangeOverBlankImage, CutsContiguousBlocksAndSums) {
    const RangeCase& c = GetParam();
    FirmwareImage image;
    image.Fill(0xFF);
    ImageRange range;
    range.first = c.first;
    range.last = c.last;
    range.blocks.resize(3);  // stale blocks from an earlier use must go

    BuildRange(image, range);

    ASSERT_EQ(range.blocks.size(), c.blockCount);
    EXPECT_EQ(RangeBlockCount(c.first, c.last), c.blockCount);
    EXPECT_EQ(range.checksum, c.blankChecksum);
    EXPECT_EQ(RangeChecksum(image, c.first, c.last), c.blankChecksum);
    // Every block but the last is full and starts 128 bytes after the one before, so the blocks
    // cover the range without gaps.
    for (size_t i = 0; i + 1 < range.blocks.size(); ++i) {
        EXPECT_EQ(range.blocks[i].length, 128) << "block " << i;
        EXPECT_EQ(range.blocks[i].address, c.first + 128 * i) << "block " << i;
    }
    EXPECT_EQ(range.blocks.back().length, c.lastLength);
    EXPECT_EQ(range.blocks.back().address, c.lastAddress);
}

INSTANTIATE_TEST_SUITE_P(Cases, BuildRangeOverBlankImage, ::testing::ValuesIn(kRangeCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(BuildRange, BlocksCarryTheImageBytesAndPadTheLastWith0xFF) {
    FirmwareImage image;  // all 0x00, so padding cannot come from the image
    for (uint32_t offset = 0; offset < FirmwareImage::kSize; ++offset) {
        // Adding the page number to offset × 31 shifts the pattern from one 256-byte page to the
        // next, so a block read from the wrong offset shows.
        image.At(offset) = static_cast<uint8_t>(offset * 31 + (offset >> 8));
    }
    ImageRange range;
    range.first = kMainRangeFirst;
    range.last = kMainRangeLast;
    BuildRange(image, range);

    uint32_t sum = 0;
    // The image is indexed from kFlashBase. The sum is kept in 32 bits and only its low 16 bits
    // are compared.
    for (uint32_t address = kMainRangeFirst; address <= kMainRangeLast; ++address) sum += image.At(address - kFlashBase);
    EXPECT_EQ(range.checksum, sum & 0xFFFF);

    for (const ImageBlock& block : range.blocks) {
        for (uint16_t i = 0; i < block.length; ++i) {
            ASSERT_EQ(block.data[i], image.At(block.address - kFlashBase + i)) << std::hex << block.address << "+" << i;
        }
    }
    const ImageBlock& last = range.blocks.back();
    for (size_t i = last.length; i < ImageBlock::kCapacity; ++i) EXPECT_EQ(last.data[i], 0xFF) << "padding " << i;
}

}  // namespace
}  // namespace qr5820
