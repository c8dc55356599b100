/*
 * Gives FakeSerialLine its opener and a device that records each call it takes. Open hands out one
 * FakeSerialDevice bound to the line. Configures, purges and writes become LineEvents. Each read
 * first draws its bytes from the script through Answer and is then recorded. Closing the device,
 * or destroying it, records one Close and counts it, so IsOpen turns false and the next Open
 * succeeds.
 */
#include "support/fake_serial_line.h"

#include <algorithm>

namespace qr5820::test {
namespace {

class FakeSerialDevice final : public SerialDevice {
public:
    explicit FakeSerialDevice(FakeSerialLine& line) : line_(line) {}
    ~FakeSerialDevice() override { Close(); }

    bool Configure(const LineSettings& settings) override {
        if (!open_) return false;
        line_.Record({LineEvent::Kind::Configure, {}, 0, settings.baud, {}});
        return true;
    }
    bool SetModemLines() override { return open_; }
    bool ClearRts() override { return open_; }
    bool SetQueueSizes(uint16_t, uint16_t) override { return open_; }
    bool PurgeInput() override {
        if (!open_) return false;
        line_.Record({LineEvent::Kind::Purge, {}, 0, 0, {}});
        return true;
    }
    bool WriteAll(const uint8_t* data, size_t length) override {
        if (!open_) return false;
        line_.Record({LineEvent::Kind::Write, std::vector<uint8_t>(data, data + length), 0, 0, {}});
        return true;
    }
    size_t ReadExact(uint8_t* buffer, size_t length, std::chrono::milliseconds timeout) override {
        if (!open_) return 0;
        // Answer fills the buffer first, so the Read event below records the bytes that actually
        // arrived, alongside the count asked for and the timeout.
        const size_t got = line_.Answer(buffer, length, timeout);
        line_.Record({LineEvent::Kind::Read, std::vector<uint8_t>(buffer, buffer + got), length, 0, timeout});
        return got;
    }
    int ProviderSubType() const override { return open_ ? kProviderRs232 : -1; }
    bool Close() override {
        // A second Close is a no-op that still succeeds, so the destructor's Close after an
        // explicit one adds no event and closes_ counts each device once.
        if (!open_) return true;
        open_ = false;
        line_.Record({LineEvent::Kind::Close, {}, 0, 0, {}});
        line_.NoteClosed();
        return true;
    }

private:
    FakeSerialLine& line_;
    bool open_ = true;
};

}  // namespace

std::unique_ptr<SerialDevice> FakeSerialLine::Open(const std::string&) {
    // Like a real port: one holder at a time.
    if (IsOpen()) return nullptr;
    ++opens_;
    Record({LineEvent::Kind::Open, {}, 0, 0, {}});
    return std::make_unique<FakeSerialDevice>(*this);
}

// Example: with script {2, a, b} and a read of 4, the length byte 2 gives min(2, 4) = 2, so a and
// b arrive. Since 2 < 4, the clock is charged the read's whole timeout.
size_t FakeSerialLine::Answer(uint8_t* buffer, size_t length, std::chrono::milliseconds timeout) {
    size_t arriving = 0;
    if (cursor_ < script_.size()) arriving = std::min<size_t>(script_[cursor_++], length);
    // Caps the count at what the script still holds, so a truncated last answer gives a short
    // read. Once the script is used up, every read gets 0 bytes.
    arriving = std::min(arriving, script_.size() - cursor_);
    std::copy_n(script_.begin() + static_cast<std::ptrdiff_t>(cursor_), arriving, buffer);
    cursor_ += arriving;
    // A short read moves the clock by its full timeout, as a port waiting in vain would.
    if (arriving < length) clock_.SleepMs(static_cast<unsigned>(timeout.count()));
    return arriving;
}

}  // namespace qr5820::test
