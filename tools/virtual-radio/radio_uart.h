#pragma once

#include "virtual-radio/presence.h"
#include "virtual-radio/pty_line.h"
#include "virtual-radio/stop_signal.h"
#include "virtual-radio/transcript.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <span>
#include <vector>

namespace qr5820::virtual_radio {

// The radio's serial interface: it runs at its own speed, hears only what arrives at that speed with the right
// framing, says garbage when the other end listens at another speed, and applies the link key both ways.
class RadioUart {
public:
    // kLeft: the radio has left or arrived anew since the last Reset; its session is over.
    enum class Status { kOk, kTimeout, kPortClosed, kStopped, kLeft };
    enum class Sent { kClean, kGarbled, kLost };

    struct Byte {
        Status status = Status::kOk;
        std::uint8_t value = 0;
        std::int64_t arrivalMs = 0;  // transcript time of the read that brought it
    };

    struct Bytes {
        Status status = Status::kOk;
        std::size_t count = 0;  // how many arrived before the status
    };

    RadioUart(PtyLine& line, const StopSignal& stop, Transcript& transcript, const Presence& presence,
              bool realtime);

    // Back to the state of a fresh connection: this speed, no key, nothing heard, the radio as it is now.
    void Reset(unsigned baud);

    unsigned OwnBaud() const;
    void SetOwnBaud(unsigned baud);
    void SetKey(std::uint8_t key);

    // The next byte heard, the key removed.
    Byte ReceiveByte(Deadline deadline);

    // The next byte heard, as it was on the wire (the seed travels unscrambled).
    Byte ReceiveRawByte(Deadline deadline);

    // Fills `bytes` with what is heard next, the key removed.
    Bytes Receive(std::span<std::uint8_t> bytes, Deadline deadline);

    // Sends `plain` with the key applied; garbled when the other end is at another speed or framing; lost
    // when the radio has left.
    Sent Send(std::span<const std::uint8_t> plain);

    // Waits, sampling the other end's settings, until they match the radio's own; false after `limit`.
    bool WaitForMatchingLine(std::chrono::milliseconds limit);

    // In realtime mode lets `duration` pass on the radio's line clock; false when a stop came meanwhile.
    bool Spend(std::chrono::microseconds duration);

private:
    struct Heard {
        std::uint8_t value;
        std::int64_t arrivalMs;
    };

    bool LineMatches(const PcLineSettings& settings) const;
    Status Listen(Deadline deadline);
    // After a wait for the other end: the line clock is at least now.
    void CatchUp();

    PtyLine& line_;
    const StopSignal& stop_;
    Transcript& transcript_;
    const Presence& presence_;
    const bool realtime_;
    unsigned generation_ = 0;  // the presence's generation at the last Reset
    unsigned ownBaud_ = 0;
    std::uint8_t key_ = 0;
    std::deque<Heard> heard_;
    std::vector<std::uint8_t> carried_;  // read as the radio came or went: for the next session
    // Realtime mode: when the radio's last byte in either direction has crossed the wire. What the radio
    // spends is added to it and waited for, so an answer leaves when its bytes would have arrived and a
    // late wake-up from one wait is not paid again in the next.
    std::chrono::steady_clock::time_point lineClock_{};
};

}  // namespace qr5820::virtual_radio
