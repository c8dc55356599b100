/*
 * Models the radio's serial port over a PtyLine. Bytes are heard only while the other end's
 * termios is the radio's own speed with 8N2 framing; answers are XORed with the link key, and
 * garbled too when the line does not match. Listen fills heard_ one read at a time, and the
 * Receive methods hand bytes out of it. Reset records the presence generation, which Listen and
 * Send compare to notice that the radio left or arrived; bytes read at such a change wait in
 * carried_ for the next session. In realtime mode Spend and CatchUp keep lineClock_, so transfers
 * take their wire time.
 */
#include "virtual-radio/radio_uart.h"

#include "virtual-radio/line_speeds.h"

#include <algorithm>
#include <array>
#include <vector>

namespace qr5820::virtual_radio {
namespace {

using namespace std::chrono_literals;

// What a receiver at the wrong speed makes of a byte; never equal to the byte itself.
constexpr std::uint8_t kGarbleMask = 0xA5;
// How often WaitForMatchingLine rereads the other end's termios.
constexpr auto kLineSampleInterval = 2ms;
// A sleep ends up to some tens of microseconds late on a busy or virtual machine; the last stretch
// of a realtime wait is spun instead, so the radio answers on time.
constexpr auto kSpinMargin = 200us;

}  // namespace

RadioUart::RadioUart(PtyLine& line, const StopSignal& stop, Transcript& transcript, const Presence& presence,
                     bool realtime)
    : line_(line), stop_(stop), transcript_(transcript), presence_(presence), realtime_(realtime) {}

void RadioUart::Reset(unsigned baud) {
    generation_ = presence_.Generation();
    ownBaud_ = baud;
    key_ = 0;
    // carried_ is left alone, so bytes read during a change of presence reach the session that
    // follows.
    heard_.clear();
}

unsigned RadioUart::OwnBaud() const { return ownBaud_; }

void RadioUart::SetOwnBaud(unsigned baud) { ownBaud_ = baud; }

void RadioUart::SetKey(std::uint8_t key) { key_ = key; }

bool RadioUart::LineMatches(const PcLineSettings& settings) const {
    return settings.eightNoneTwo && settings.baud == ownBaud_;
}

// Each pass takes one chunk, from carried_ first and then from the line, and drops or queues it
// whole; after a drop the loop reads again with the same deadline.
RadioUart::Status RadioUart::Listen(Deadline deadline) {
    std::array<std::uint8_t, 512> chunk;
    for (;;) {
        if (presence_.Generation() != generation_) return Status::kLeft;
        std::size_t count = 0;
        if (!carried_.empty()) {
            count = std::min(carried_.size(), chunk.size());
            std::copy_n(carried_.begin(), count, chunk.begin());
            carried_.erase(carried_.begin(), carried_.begin() + static_cast<std::ptrdiff_t>(count));
        } else {
            const PtyLine::ReadStatus status = line_.Read(chunk, count, deadline);
            // Time spent waiting for the other end is not the radio's: after a 50 ms silence the
            // line clock jumps to now, so the next answer still spends its full wire time.
            CatchUp();
            switch (status) {
                case PtyLine::ReadStatus::kData: break;
                case PtyLine::ReadStatus::kTimeout: return Status::kTimeout;
                case PtyLine::ReadStatus::kHangUp: return Status::kPortClosed;
                case PtyLine::ReadStatus::kStopped: return Status::kStopped;
            }
        }
        // What arrived as the radio came or went belongs to the session after it, heard or not as that
        // radio hears.
        if (presence_.Generation() != generation_) {
            carried_.insert(carried_.begin(), chunk.begin(), chunk.begin() + static_cast<std::ptrdiff_t>(count));
            return Status::kLeft;
        }
        const std::int64_t ms = transcript_.Now();
        // Sampled when the chunk is taken, so the settings at that moment decide the whole chunk.
        const PcLineSettings settings = line_.SamplePcLine();
        const bool away = !presence_.Present();
        if (away || !LineMatches(settings)) {
            transcript_.Log(ms, Event::kIgnored,
                            std::to_string(count) + " bytes at " + std::to_string(settings.baud) + " " +
                                settings.framing,
                            away ? "none (away)" : "none");
            continue;
        }
        // Receiving costs wire time too: the chunk is heard only once WireTime for its length at
        // the radio's speed has passed on the line clock.
        if (!Spend(WireTime(count, ownBaud_))) return Status::kStopped;
        // Every byte of a chunk carries the transcript time of the read that brought it.
        for (std::size_t i = 0; i < count; ++i) heard_.push_back({chunk[i], ms});
        return Status::kOk;
    }
}

RadioUart::Byte RadioUart::ReceiveRawByte(Deadline deadline) {
    if (heard_.empty()) {
        const Status status = Listen(deadline);
        if (status != Status::kOk) return Byte{status};
    }
    const Heard next = heard_.front();
    heard_.pop_front();
    return Byte{Status::kOk, next.value, next.arrivalMs};
}

RadioUart::Byte RadioUart::ReceiveByte(Deadline deadline) {
    Byte byte = ReceiveRawByte(deadline);
    // XOR undoes itself, so the key Send applies is removed the same way; key 0 leaves the byte as
    // it is.
    byte.value ^= key_;
    return byte;
}

RadioUart::Bytes RadioUart::Receive(std::span<std::uint8_t> bytes, Deadline deadline) {
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const Byte byte = ReceiveByte(deadline);
        // The count tells how many leading bytes of `bytes` were filled; the rest are untouched.
        if (byte.status != Status::kOk) return Bytes{byte.status, i};
        bytes[i] = byte.value;
    }
    return Bytes{Status::kOk, bytes.size()};
}

RadioUart::Sent RadioUart::Send(std::span<const std::uint8_t> plain) {
    if (!presence_.Present() || presence_.Generation() != generation_) return Sent::kLost;
    // Sampled once, so a whole answer is either clean or garbled.
    const bool garbled = !LineMatches(line_.SamplePcLine());
    std::vector<std::uint8_t> wire(plain.begin(), plain.end());
    // With key 0x00, a byte 0x10 leaves as 0x10 on a matching line and as 0xB5 on a mismatched
    // one.
    for (std::uint8_t& byte : wire) byte ^= garbled ? key_ ^ kGarbleMask : key_;
    // Spent before writing, so in realtime mode the answer leaves when its last byte would have
    // crossed the line.
    if (!Spend(WireTime(wire.size(), ownBaud_))) return Sent::kLost;
    if (!line_.Write(wire)) {
        heard_.clear();  // the port was closed: what was heard before belongs to a program that has gone
        carried_.clear();
        return Sent::kLost;
    }
    return garbled ? Sent::kGarbled : Sent::kClean;
}

bool RadioUart::WaitForMatchingLine(std::chrono::milliseconds limit) {
    const auto giveUp = std::chrono::steady_clock::now() + limit;
    while (!LineMatches(line_.SamplePcLine())) {
        if (std::chrono::steady_clock::now() >= giveUp || !stop_.SleepFor(kLineSampleInterval)) return false;
    }
    // The wait may have been long; the line clock starts again from now.
    CatchUp();
    return true;
}

void RadioUart::CatchUp() { lineClock_ = std::max(lineClock_, std::chrono::steady_clock::now()); }

// Sleeps to just short of lineClock_ and spins the rest: 3 ms ahead means about 2.8 ms asleep and
// 0.2 ms spinning. Without realtime it returns at once and the clock stays put.
bool RadioUart::Spend(std::chrono::microseconds duration) {
    if (!realtime_) return true;
    lineClock_ += duration;
    if (!stop_.SleepUntil(lineClock_ - kSpinMargin)) return false;
    while (std::chrono::steady_clock::now() < lineClock_) {
    }
    return true;
}

}  // namespace qr5820::virtual_radio
