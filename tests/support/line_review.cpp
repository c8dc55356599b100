/*
 * Replays a recorded event list the way the radio would read it, tracking the link key and pairing
 * each write with the read that answered it. Events are walked in order. An entry command resets
 * the key. An identity-sized read followed by a one-byte seed write derives a new key, which takes
 * hold only once the ACK write after it is itself acknowledged. Every other write is unscrambled
 * with the current key and sorted as a block frame, checksum verify, finish or end command.
 */
#include "support/line_review.h"

#include "protocol/protocol_constants.h"
#include "protocol/block_frame.h"

#include <algorithm>

namespace qr5820::test {
namespace {

bool IsEntryCommand(const std::vector<uint8_t>& bytes) {
    // Compared raw, not unscrambled, so an entry command is recognised whatever key was in force
    // before it.
    return std::equal(bytes.begin(), bytes.end(), kEntryCommand.begin(), kEntryCommand.end());
}

// The bytes of the first read after event i, if it comes before the next write.
const std::vector<uint8_t>* AnswerAfter(const std::vector<LineEvent>& events, size_t i) {
    // Stops at the next write, so a command is never credited with an answer that belongs to a
    // later command.
    for (size_t j = i + 1; j < events.size(); ++j) {
        if (events[j].kind == LineEvent::Kind::Write) return nullptr;
        if (events[j].kind == LineEvent::Kind::Read) return &events[j].bytes;
    }
    return nullptr;
}

}  // namespace

LineReview ReviewLine(const std::vector<LineEvent>& events) {
    LineReview review;
    uint8_t key = 0;
    const std::vector<uint8_t>* identity = nullptr;
    bool seedNext = false;
    size_t lastCommand = events.size();
    uint32_t baud = 0;

    // True only when the answering read brought exactly one byte that unscrambles to ACK under the
    // key in force at the moment of the check.
    auto acknowledged = [&](size_t i) {
        const auto* answer = AnswerAfter(events, i);
        return answer && answer->size() == 1 && ((*answer)[0] ^ key) == kAck;
    };

    for (size_t i = 0; i < events.size(); ++i) {
        const LineEvent& event = events[i];
        if (event.kind == LineEvent::Kind::Configure) baud = event.baud;
        // Only a complete identity-sized read taken while the key is still zero counts as the
        // identity record. A short read, or one inside a keyed session, falls through as an
        // ordinary read.
        if (event.kind == LineEvent::Kind::Read && event.requested == kIdentitySize &&
            event.bytes.size() == kIdentitySize && key == 0) {
            identity = &event.bytes;
            seedNext = true;
            continue;
        }
        if (event.kind != LineEvent::Kind::Write) continue;
        if (IsEntryCommand(event.bytes)) {
            review.entryBauds.push_back(baud);
            key = 0;  // a new session starts unscrambled
            continue;
        }
        if (seedNext && identity && event.bytes.size() == 1) {
            // The seed goes out as it is; the key holds from the ACK exchange that follows it.
            seedNext = false;
            unsigned sum = 0;
            for (int k = kIdentityKeyFirst; k <= kIdentityKeyLast; ++k) sum += (*identity)[k];
            // Example: if the identity bytes in the key range sum to 0x1A3, the low byte 0xA3 XOR
            // a seed of 0x5C gives the key 0xFF.
            const uint8_t newKey = static_cast<uint8_t>(sum) ^ event.bytes[0];
            // A purge between the seed and the ACK is stepped over. The ACK must be sent as the
            // plain byte, since the new key is not yet in force.
            if (i + 1 < events.size() && events[i + 1].kind == LineEvent::Kind::Purge) ++i;
            if (i + 1 < events.size() && events[i + 1].kind == LineEvent::Kind::Write &&
                events[i + 1].bytes == std::vector<uint8_t>{kAck} && acknowledged(i + 1)) {
                key = newKey;
                // Consumes the ACK write, so it is not reviewed again as a command under the new
                // key.
                ++i;
            }
            continue;
        }

        std::vector<uint8_t> plain = event.bytes;
        for (auto& b : plain) b ^= key;
        lastCommand = i;
        // A block frame starts with the block command, and byte 5 holds the count of bytes beyond
        // the fixed overhead. The size check comes first, so byte 5 is only read from a frame at
        // least that long.
        if (plain.size() >= static_cast<size_t>(kBlockFrameOverhead) && plain[0] == kCmdBlock &&
            plain.size() == plain[5] + static_cast<size_t>(kBlockFrameOverhead)) {
            review.blockFrames.push_back(plain);
            if (!acknowledged(i)) ++review.unacknowledgedFrames;
        } else if (plain == std::vector<uint8_t>{kCmdVerifyChecksum}) {
            // Three more writes (first address, last address, checksum) and then the answer.
            size_t writes = 0, j = i;
            // Counts the next three writes, passing over reads between them. The answer that
            // matters is the read after the third.
            while (writes < 3 && ++j < events.size())
                if (events[j].kind == LineEvent::Kind::Write) ++writes;
            // OR-ed, so the flag stays true once any verify in the recording was acknowledged.
            if (writes == 3) review.checksumAcknowledged = review.checksumAcknowledged || acknowledged(j);
        } else if (plain == std::vector<uint8_t>{kCmdFinishWrite}) {
            review.finishAcknowledged = review.finishAcknowledged || acknowledged(i);
        } else if (plain == std::vector<uint8_t>{kCmdEnd}) {
            // Overwritten rather than OR-ed, so it reflects only the last end command sent.
            review.endAcknowledged = acknowledged(i);
        }
    }
    // With no command write at all, lastCommand stays at events.size() and the result is false.
    // Otherwise that write is unscrambled with the key held at the end of the walk and must be
    // exactly the end command.
    review.endWasLastCommand =
        lastCommand < events.size() && (events[lastCommand].bytes.size() == 1) &&
        static_cast<uint8_t>(events[lastCommand].bytes[0] ^ key) == kCmdEnd;
    return review;
}

}  // namespace qr5820::test
