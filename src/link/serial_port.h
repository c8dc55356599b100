#pragma once
// SerialPort: one serial line to the radio with its settings, link scrambling,
// exact-count timed reads and the busy Delay.

#include "platform/clock.h"
#include "platform/port_table.h"
#include "platform/priority.h"
#include "platform/serial_device.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>

namespace qr5820 {

class SerialPort {
public:
    static constexpr uint16_t kTxBufferSize = 2000;

    // devices opens the line at each Open; clock drives Delay and the waits of the exchanges on this link.
    explicit SerialPort(SerialDeviceOpener& devices = SystemSerialDevices(), Clock& clock = SystemClock());
    virtual ~SerialPort();  // does not close the port: LinkClose does
    SerialPort(const SerialPort&) = delete;
    SerialPort& operator=(const SerialPort&) = delete;

    // All return 1 for success and 0 for failure unless noted.
    int SetPortNumber(int n);
    // Names the device directly (a path), in place of the port table's entry for portNumber.
    int SetPortPath(const std::string& path);
    [[nodiscard]] int SetOpen(int want);
    [[nodiscard]] int Open();
    [[nodiscard]] int Close();
    [[nodiscard]] int SetLineSettings(const std::string& text);
    [[nodiscard]] int ApplyLineSettings();
    // Reads carry their own total timeout, so there is nothing to hand to the driver: always 1.
    int SetReadTimeout(int ms);
    int GetReadTimeout() const { return readTimeoutMs; }

    [[nodiscard]] int WriteBlock(const uint8_t* data, uint16_t length);
    [[nodiscard]] int WriteByte(uint8_t b);
    [[nodiscard]] int WriteLinkSeed();
    // 1 when all `length` bytes arrived within the read timeout (unscrambled in `buffer`). 0 otherwise: the
    // bytes that did arrive are left scrambled in `buffer` and counted in `arrived`.
    [[nodiscard]] int Read(uint8_t* buffer, uint16_t length, size_t* arrived = nullptr);
    // Raises the calling thread's priority until ReleaseReadPriority: the Reads in between (a whole
    // block transfer) run raised without changing it for each of them.
    void HoldReadPriority();
    void ReleaseReadPriority();

    [[nodiscard]] int IsSerialPort();
    [[nodiscard]] int GetProviderSubType();
    // The open device's low-latency mode; Unknown while closed.
    LowLatency LowLatencyMode() const { return handle ? handle->LowLatencyMode() : LowLatency::Unknown; }
    void Delay(unsigned ms);

    bool IsOpen() const { return isOpen != 0; }
    // A read, write or setting since the last Open failed because the device had gone away; kept after Close.
    bool DeviceVanished() const { return vanished; }
    int PortNumber() const { return portNumber; }
    // The device path the next Open uses: the path set, else port n of the port table (none without one).
    std::string DevicePath() const;
    // Where port numbers are looked up; it must outlive the port.
    void SetPortTable(PortTable& table) { ports = &table; }
    // Null when no table was set: then no number names a device.
    PortTable* Ports() const { return ports; }
    const std::string& LineSettingsText() const { return lineSettings; }
    uint8_t LinkKey() const { return linkKey; }
    uint8_t LinkSeed() const { return linkSeed; }
    Clock& LinkClock() const { return clock; }

protected:
    // The loader's link seed and key; the port only applies them on the wire.
    void SetLinkSeed(uint8_t seed) { linkSeed = seed; }
    void SetLinkKey(uint8_t key) { linkKey = key; }

private:
    // Returns 0, noting whether the device has gone away.
    int Failed();

    PortTable* ports = nullptr;
    SerialDeviceOpener& devices;
    Clock& clock;
    std::unique_ptr<SerialDevice> handle;
    int isOpen = 0;
    bool vanished = false;
    int portNumber = 1;
    std::string portPath;
    std::string lineSettings = "9600,N,8,2";
    int readTimeoutMs = 1000;
    std::array<uint8_t, kTxBufferSize> txBuffer{};
    uint8_t linkSeed = 0;
    uint8_t linkKey = 0;
    std::unique_ptr<PriorityBoost> heldPriority;
};

// Holds a port's read priority raised for a scope.
class ReadPriorityHold {
public:
    explicit ReadPriorityHold(SerialPort& port) : port_(port) { port_.HoldReadPriority(); }
    ~ReadPriorityHold() { port_.ReleaseReadPriority(); }
    ReadPriorityHold(const ReadPriorityHold&) = delete;
    ReadPriorityHold& operator=(const ReadPriorityHold&) = delete;

private:
    SerialPort& port_;
};

}  // namespace qr5820
