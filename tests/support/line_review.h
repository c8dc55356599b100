#pragma once
// What a recorded FakeSerialLine says about a Write, read the way the radio reads it: the link key
// is taken from the identity record and the seed on the line, and each command is matched with the
// answer that the next read brought.

#include "support/fake_serial_line.h"

#include <cstdint>
#include <vector>

namespace qr5820::test {

struct LineReview {
    std::vector<uint32_t> entryBauds;               // the line's speed at each entry command, in order
    std::vector<std::vector<uint8_t>> blockFrames;  // every block frame sent, unscrambled, in order
    int unacknowledgedFrames = 0;                   // frames answered by anything but one ACK
    bool checksumAcknowledged = false;
    bool finishAcknowledged = false;
    bool endAcknowledged = false;
    bool endWasLastCommand = false;
};

LineReview ReviewLine(const std::vector<LineEvent>& events);

}  // namespace qr5820::test
