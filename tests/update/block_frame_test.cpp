/*
 * Checks the byte layout of block frames and erase commands.
 */
#include "update/block_frame.h"

#include <gtest/gtest.h>

namespace qr5820 {
namespace {

// Bytes past length stay 0xFF, and the data counts up from first, wrapping past 0xFF.
ImageBlock MakeBlock(uint32_t address, uint16_t length, uint8_t first) {
    ImageBlock block;
    block.address = address;
    block.length = length;
    block.data.fill(0xFF);
    for (uint16_t i = 0; i < length; ++i) block.data[i] = static_cast<uint8_t>(first + i);
    return block;
}

// Expected layout: a 6-byte header (0x58, the address big-endian, then the length), the data, and
// one byte holding the data sum mod 256. That gives 6 + 112 + 1 = 119, and 112 is 0x70.
TEST(BlockFrame, LastMainBlockHasItsHeaderLengthAndDataSum) {
    const ImageBlock block = MakeBlock(0x080FFF80, 112, 0x10);
    const BlockFrame frame = BuildBlockFrame(block);
    ASSERT_EQ(frame.size, 119);
    const uint8_t header[] = {0x58, 0x08, 0x0F, 0xFF, 0x80, 0x70};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(frame.bytes[i], header[i]) << "header byte " << i;
    unsigned sum = 0;
    for (int i = 0; i < 112; ++i) {
        EXPECT_EQ(frame.bytes[6 + i], block.data[i]);
        sum += block.data[i];
    }
    EXPECT_EQ(frame.bytes[118], sum % 256);  // header bytes are not summed
}

TEST(BlockFrame, FullBlockIs135Bytes) {
    const BlockFrame frame = BuildBlockFrame(MakeBlock(0x08008000, 128, 0xF0));
    EXPECT_EQ(frame.size, 135);
    EXPECT_EQ(frame.bytes[5], 128);
}

TEST(EraseCommand, SectorAsTwoDecimalDigits) {
    const struct {
        int sector;
        std::array<uint8_t, 3> bytes;
    } cases[] = {{11, {'R', '1', '1'}}, {2, {'R', '0', '2'}}, {10, {'R', '1', '0'}}, {1, {'R', '0', '1'}}};
    for (const auto& c : cases) EXPECT_EQ(EraseCommand(c.sector), c.bytes) << c.sector;
}

}  // namespace
}  // namespace qr5820
