/*
 * Builds the byte frames the loader expects for writing a block of data at an address and for
 * erasing a sector.
 */
#include "protocol/block_frame.h"

#include "protocol/protocol_constants.h"

#include <algorithm>
#include <numeric>

namespace qr5820 {

BlockFrame BuildBlockFrame(uint32_t address, std::span<const uint8_t> data) {
    BlockFrame frame;
    const auto n = static_cast<uint16_t>(std::min<size_t>(data.size(), kBlockDataCapacity));
    const auto sent = data.first(n);
    auto& b = frame.bytes;
    b[0] = kCmdBlock;
    b[1] = static_cast<uint8_t>(address >> 24);
    b[2] = static_cast<uint8_t>(address >> 16);
    b[3] = static_cast<uint8_t>(address >> 8);
    b[4] = static_cast<uint8_t>(address);
    b[5] = static_cast<uint8_t>(n);
    std::copy(sent.begin(), sent.end(), b.begin() + 6);
    // The checksum covers only the data, summed and cut to its low byte: data 0x80, 0x90 sums to
    // 0x110 and sends 0x10.
    b[6 + n] = static_cast<uint8_t>(std::accumulate(sent.begin(), sent.end(), 0u));
    frame.size = static_cast<uint16_t>(n + kBlockFrameOverhead);
    return frame;
}

std::array<uint8_t, 3> EraseCommand(int sector) {
    // Sector 7 is sent as '0' '7'.
    return {kCmdErase, static_cast<uint8_t>('0' + (sector / 10) % 10), static_cast<uint8_t>('0' + sector % 10)};
}

}  // namespace qr5820
