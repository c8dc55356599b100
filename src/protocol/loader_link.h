#pragma once
// LoaderLink: the serial port plus the procedures particular to the radio's flash loader.

#include "link/serial_port.h"
#include "protocol/exchange_observer.h"
#include "protocol/speed_codes.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace qr5820 {

// The link seed for a local time: minute + second (0..118).
uint8_t SeedFromTime(int minute, int second);

class LoaderLink : public SerialPort {
public:
    explicit LoaderLink(SerialDeviceOpener& devices = SystemSerialDevices(), Clock& clock = SystemClock());

    // Finds the loader at a trial speed and brings the link to 19200. 0 on success, 1 on failure.
    [[nodiscard]] int Connect();
    // The trial speed at which the last Connect found the loader; 0 before one succeeded.
    uint32_t AnsweredBaud() const { return answeredBaud_; }
    // Switches the local line speed. 0 on success, 1 when the line cannot take the new settings.
    [[nodiscard]] int SetSpeed(int speedCode);
    uint8_t NewLinkSeed();
    uint8_t DeriveLinkKey(const uint8_t* identity);

    // The trial speed to try first (one of the seven), the others following in their usual order;
    // 0 keeps the usual order. Returns 0 for a speed that is not a trial speed.
    [[nodiscard]] int SetFirstTrialBaud(uint32_t baud);
    std::vector<uint32_t> TrialBauds() const;
    // Asked between the tries of Connect; true ends the search as failed. Empty: never stop.
    void SetStopCheck(std::function<bool()> stopRequested) { stopRequested_ = std::move(stopRequested); }

    // Optional; hears every exchange on this link. It must outlive the link's use. Null: nobody listens.
    void SetObserver(ExchangeObserver* observer) { observer_ = observer; }
    ExchangeObserver* Observer() const { return observer_; }

private:
    bool StopRequested() const { return stopRequested_ && stopRequested_(); }
    // The line settings after the speed ("," + parity, data and stop bits).
    std::string LineSettingsTail() const;
    [[nodiscard]] bool TryEntryAt(uint32_t baud, const std::string& tail, bool& lineFailed);

    uint32_t firstTrialBaud_ = 0;
    uint32_t answeredBaud_ = 0;
    std::function<bool()> stopRequested_;
    ExchangeObserver* observer_ = nullptr;
};

}  // namespace qr5820
