#pragma once
// An in-process serial line whose far end is a script of answers: a Write runs against it without a
// pseudo-terminal, and without waiting when the clock is simulated. It records every operation on the
// line, for checks of what reached the "radio" and how each command was answered.
//
// The script is a sequence of answers, one per read: a length byte L, then the bytes that arrive.
// A read of n bytes takes min(L, n) of them (as many as the script still holds); when fewer than n
// arrive the read times out, and the clock moves on by the read's timeout.

#include "platform/clock.h"
#include "platform/serial_device.h"

#include <chrono>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace qr5820::test {

struct LineEvent {
    enum class Kind { Open, Configure, Purge, Write, Read, Close };
    Kind kind;
    std::vector<uint8_t> bytes;            // written, or arrived for a read
    size_t requested = 0;                  // bytes a read asked for
    uint32_t baud = 0;                     // of a Configure
    std::chrono::milliseconds timeout{0};  // how long a read waits for all its bytes
};

class FakeSerialLine final : public SerialDeviceOpener {
public:
    FakeSerialLine(std::span<const uint8_t> script, Clock& clock) : script_(script), clock_(clock) {}

    std::unique_ptr<SerialDevice> Open(const std::string& path) override;

    const std::vector<LineEvent>& Events() const { return events_; }
    int Opens() const { return opens_; }
    int Closes() const { return closes_; }
    bool IsOpen() const { return opens_ > closes_; }

    // Script side, used by the open device.
    size_t Answer(uint8_t* buffer, size_t length, std::chrono::milliseconds timeout);
    void Record(LineEvent event) { events_.push_back(std::move(event)); }
    void NoteClosed() { ++closes_; }

private:
    std::span<const uint8_t> script_;
    size_t cursor_ = 0;
    Clock& clock_;
    std::vector<LineEvent> events_;
    int opens_ = 0;
    int closes_ = 0;
};

}  // namespace qr5820::test
