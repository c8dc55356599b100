#pragma once
// SerialPort: one serial line to the radio with its settings, link scrambling,
// exact-count timed reads and the busy Delay.

#include "link/link_tracer.h"
#include "platform/clock.h"
#include "platform/priority.h"
#include "platform/serial_device.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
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
    int SetOpen(int want);
    int Open();
    int Close();
    int SetInQueueSize(uint16_t bytes);
    int SetOutQueueSize(uint16_t bytes);
    int SetLineSettings(const std::string& text);
    int ApplyLineSettings();
    int SetReadTimeout(int ms);
    int GetReadTimeout() const { return readTimeoutMs; }
    int ApplyTimeouts();

    int WriteBlock(const uint8_t* data, uint16_t length);
    int WriteByte(uint8_t b);
    int WriteLinkSeed();
    int Read(uint8_t* buffer, uint16_t length);
    // Raises the calling thread's priority until ReleaseReadPriority: the Reads in between (a whole
    // block transfer) run raised without changing it for each of them.
    void HoldReadPriority();
    void ReleaseReadPriority();

    int IsSerialPort();
    int GetProviderSubType();
    // The open device's low-latency mode; Unknown while closed.
    LowLatency LowLatencyMode() const { return handle ? handle->LowLatencyMode() : LowLatency::Unknown; }
    void Delay(unsigned ms);

    bool IsOpen() const { return isOpen != 0; }
    int PortNumber() const { return portNumber; }
    // The device path the next Open uses.
    std::string DevicePath() const;
    const std::string& LineSettingsText() const { return lineSettings; }
    uint8_t LinkKey() const { return linkKey; }
    uint8_t LinkSeed() const { return linkSeed; }
    Clock& LinkClock() const { return clock; }
    // Optional; the tracer must outlive the port's use. Null: no tracing.
    void SetTracer(LinkTracer* tracer) { this->tracer = tracer; }

protected:
    void TraceShortRead(const uint8_t* buffer, size_t got, size_t wanted);

    SerialDeviceOpener& devices;
    Clock& clock;
    std::unique_ptr<SerialDevice> handle;
    int isOpen = 0;
    int portNumber = 1;
    std::string portPath;
    uint16_t inQueueSize = 512;
    uint16_t outQueueSize = 512;
    std::string lineSettings = "9600,N,8,2";
    int readTimeoutMs = 1000;
    std::array<uint8_t, kTxBufferSize> txBuffer{};
    uint8_t linkSeed = 0;
    uint8_t linkKey = 0;
    LinkTracer* tracer = nullptr;
    std::optional<PriorityBoost> heldPriority;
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
