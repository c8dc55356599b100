/*
 * Checks three things: a fresh FirmwareImage reads zero at both ends, At accepts offsets up to
 * kSize - 1 and throws std::out_of_range past that, including for an address below flash whose
 * offset wraps, and a BlockList copy keeps its own elements after the original is cleared.
 */
#include "image/firmware_image.h"
#include "image/image_block.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace qr5820 {
namespace {

TEST(FirmwareImage, StartsZeroedAndChecksEveryBound) {
    FirmwareImage image;
    EXPECT_EQ(image.At(0), 0x00);
    EXPECT_EQ(image.At(FirmwareImage::kSize - 1), 0x00);
    image.At(0xFFFFF) = 0x5A;  // flash 0x080FFFFF, the last byte
    EXPECT_EQ(image.At(0xFFFFF), 0x5A);
    EXPECT_THROW(image.At(0x100000), std::out_of_range);
    EXPECT_THROW(image.At(0x07FFFFFFu - kFlashBase), std::out_of_range);  // wraps to 0xFFFFFFFF
}

TEST(BlockList, CopyIsIndependentOfTheOriginal) {
    BlockList original(3);
    original[1].address = 0x08008080;
    BlockList copy = original;
    original.clear();
    ASSERT_EQ(copy.size(), 3u);
    EXPECT_EQ(copy[1].address, 0x08008080u);
}

}  // namespace
}  // namespace qr5820
