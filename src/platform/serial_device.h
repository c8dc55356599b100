#pragma once
// One open serial device, the operating system's side of SerialPort, and the opener that makes them.
// linux_serial_device.cpp implements both with termios, win32_serial_device.cpp with the Win32 API; tests
// hand SerialPort an opener of their own.

#include "platform/line_settings.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace qr5820 {

// Whether received bytes are handed on at once. USB adapters otherwise hold them until a latency timer runs
// out (16 ms on common ones). Unknown where the device has no such setting (a pseudo-terminal) or the system
// cannot tell (Windows keeps the timer in the adapter driver's own settings).
enum class LowLatency { Unknown, On, Off };

// The provider subtype of an RS-232 style port (the value Windows reports for one).
inline constexpr int kProviderRs232 = 1;

class SerialDevice {
public:
    virtual ~SerialDevice() = default;

    // Raw line with the given settings and no flow control, after pending output has left.
    virtual bool Configure(const LineSettings& settings) = 0;
    // DTR on and RTS off; a device without modem lines (a pseudo-terminal) counts as success.
    virtual bool SetModemLines() = 0;
    virtual bool ClearRts() = 0;
    // Driver queue sizes, where the system has them.
    virtual bool SetQueueSizes(uint16_t inBytes, uint16_t outBytes) = 0;

    virtual bool PurgeInput() = 0;
    // Writes every byte or fails.
    virtual bool WriteAll(const uint8_t* data, size_t length) = 0;
    // Reads until length bytes arrived or the total timeout passed; returns the count read.
    virtual size_t ReadExact(uint8_t* buffer, size_t length, std::chrono::milliseconds timeout) = 0;

    // kProviderRs232 for an RS-232 style port, 0 for a device that is not one, -1 when it cannot be asked.
    virtual int ProviderSubType() const = 0;

    // The low-latency mode as the system reports it now.
    virtual LowLatency LowLatencyMode() const { return LowLatency::Unknown; }

    // The device has gone away (unplugged, or the far end of a pseudo-terminal closed): it is no line fault,
    // and nothing will come back. Asked after an operation failed.
    virtual bool Vanished() const { return false; }

    // Releases the device; later calls other than Close fail.
    virtual bool Close() = 0;
};

class SerialDeviceOpener {
public:
    virtual ~SerialDeviceOpener() = default;
    // Exclusive open; nothing when the device is absent, busy or held by another program.
    virtual std::unique_ptr<SerialDevice> Open(const std::string& path) = 0;
};

// The system's serial devices. Stateless, so every link may share it.
SerialDeviceOpener& SystemSerialDevices();

}  // namespace qr5820
