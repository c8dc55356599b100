#pragma once
// One open serial device, the operating system's side of SerialPort.
// posix_serial_device.cpp implements it with termios; another system gets its own file.

#include "platform/line_settings.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace qr5820 {

class SerialDevice {
public:
    // Exclusive open; nothing when the device is absent, busy or held by another program.
    static std::unique_ptr<SerialDevice> Open(const std::string& path);
    ~SerialDevice();
    SerialDevice(const SerialDevice&) = delete;
    SerialDevice& operator=(const SerialDevice&) = delete;

    // Raw line with the given settings and no flow control, after pending output has left.
    bool Configure(const LineSettings& settings);
    // DTR on and RTS off; a device without modem lines (a pseudo-terminal) counts as success.
    bool SetModemLines();
    bool ClearRts();
    // Driver queue sizes have no equivalent here; kept so the port's open sequence reads the same.
    bool SetQueueSizes(uint16_t inBytes, uint16_t outBytes);

    bool PurgeInput();
    // Writes every byte or fails.
    bool WriteAll(const uint8_t* data, size_t length);
    // Reads until length bytes arrived or the total timeout passed; returns the count read.
    size_t ReadExact(uint8_t* buffer, size_t length, std::chrono::milliseconds timeout);

    // 1 for an RS-232 style port, 0 for a device that is not one, -1 when it cannot be asked.
    int ProviderSubType() const;

    bool Close();

private:
    explicit SerialDevice(int fd) : fd_(fd) {}
    int fd_;
};

}  // namespace qr5820
