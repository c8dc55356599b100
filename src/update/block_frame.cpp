/*
 * Turns a flash block into its wire frame, and a sector number into the three-byte erase command.
 */
#include "update/block_frame.h"

#include "image/byte_sum.h"
#include "protocol/protocol_constants.h"

#include <algorithm>

namespace qr5820 {

BlockFrame BuildBlockFrame(const ImageBlock& block) {
    BlockFrame frame;
    const uint16_t n = std::min<uint16_t>(block.length, ImageBlock::kCapacity);
    auto& b = frame.bytes;
    b[0] = kCmdBlock;
    b[1] = static_cast<uint8_t>(block.address >> 24);
    b[2] = static_cast<uint8_t>(block.address >> 16);
    b[3] = static_cast<uint8_t>(block.address >> 8);
    b[4] = static_cast<uint8_t>(block.address);
    b[5] = static_cast<uint8_t>(n);
    const auto data = std::span(block.data).first(n);
    std::copy(data.begin(), data.end(), b.begin() + 6);
    // The checksum lands right after the data, so a 100-byte block gives a 107-byte frame.
    b[6 + n] = static_cast<uint8_t>(SumBytes(data));
    frame.size = static_cast<uint16_t>(n + kBlockFrameOverhead);
    return frame;
}

std::array<uint8_t, 3> EraseCommand(int sector) {
    // Only the last two decimal digits are kept: sector 7 gives '0','7' and sector 123 gives
    // '2','3'.
    return {kCmdErase, static_cast<uint8_t>('0' + (sector / 10) % 10), static_cast<uint8_t>('0' + sector % 10)};
}

}  // namespace qr5820
