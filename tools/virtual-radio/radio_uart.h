#pragma once

#include "virtual-radio/pty_line.h"
#include "virtual-radio/stop_signal.h"
#include "virtual-radio/transcript.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <span>

namespace qr5820::virtual_radio {

// The radio's serial interface: it runs at its own speed, hears only what arrives at that speed with the right
// framing, says garbage when the other end listens at another speed, and applies the link key both ways.
class RadioUart {
public:
    enum class Status { kOk, kTimeout, kPortClosed, kStopped };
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

    RadioUart(PtyLine& line, const StopSignal& stop, Transcript& transcript, bool realtime);

    // Back to the state of a fresh connection: this speed, no key, nothing heard.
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

    // Sends `plain` with the key applied; garbled when the other end is at another speed or framing.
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
    const bool realtime_;
    unsigned ownBaud_ = 0;
    std::uint8_t key_ = 0;
    std::deque<Heard> heard_;
    // Realtime mode: when the radio's last byte in either direction has crossed the wire. What the radio
    // spends is added to it and waited for, so an answer leaves when its bytes would have arrived and a
    // late wake-up from one wait is not paid again in the next.
    std::chrono::steady_clock::time_point lineClock_{};
};

}  // namespace qr5820::virtual_radio
