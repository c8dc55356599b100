/*
 * Checks the block frame builder and the erase command. A frame is a six-byte header (a fixed
 * first byte, the address as four big-endian bytes, and the data length), then the data, then one
 * byte holding the sum of the data bytes alone modulo 256. An erase command is 'R' followed by the
 * sector as two decimal digits.
 */
#include "protocol/block_frame.h"

#include <gtest/gtest.h>

#include <vector>

namespace qr5820 {
namespace {

// Values wrap modulo 256. For example, a first value of 0xF0 with length 128 passes 0xFF and
// restarts at 0x00.
std::vector<uint8_t> Counting(uint16_t length, uint8_t first) {
    std::vector<uint8_t> data(length);
    for (uint16_t i = 0; i < length; ++i) data[i] = static_cast<uint8_t>(first + i);
    return data;
}

TEST(BlockFrame, LastMainBlockHasItsHeaderLengthAndDataSum) {
    const std::vector<uint8_t> data = Counting(112, 0x10);
    const BlockFrame frame = BuildBlockFrame(0x080FFF80, data);
    // 6 header bytes + 112 data bytes + 1 sum byte = 119.
    ASSERT_EQ(frame.size, 119);
    const uint8_t header[] = {0x58, 0x08, 0x0F, 0xFF, 0x80, 0x70};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(frame.bytes[i], header[i]) << "header byte " << i;
    unsigned sum = 0;
    for (int i = 0; i < 112; ++i) {
        EXPECT_EQ(frame.bytes[6 + i], data[i]);
        sum += data[i];
    }
    EXPECT_EQ(frame.bytes[118], sum % 256);  // header bytes are not summed
}

TEST(BlockFrame, FullBlockIs135Bytes) {
    const BlockFrame frame = BuildBlockFrame(0x08008000, Counting(128, 0xF0));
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
