#include "link/serial_port.h"

#include "platform/port_table.h"

#include <algorithm>

namespace qr5820 {
namespace {

constexpr unsigned kPropertiesSettleMs = 10;
constexpr int kProviderRs232 = 1;

}  // namespace

SerialPort::SerialPort(SerialDeviceOpener& devices, Clock& clock) : devices(devices), clock(clock) {}

SerialPort::~SerialPort() = default;

std::string SerialPort::DevicePath() const {
    return portPath.empty() ? PortDevicePath(portNumber) : portPath;
}

int SerialPort::SetPortNumber(int n) {
    if (n != 0) {
        portNumber = n;
        portPath.clear();
    }
    if (!isOpen) return 1;
    if (!Close()) return 0;
    return Open();
}

int SerialPort::SetPortPath(const std::string& path) {
    portPath = path;
    if (!isOpen) return 1;
    if (!Close()) return 0;
    return Open();
}

int SerialPort::SetOpen(int want) {
    if ((want != 0) == (isOpen != 0)) return 1;
    return want ? Open() : Close();
}

int SerialPort::Open() {
    const std::string path = DevicePath();
    handle = path.empty() ? nullptr : devices.Open(path);
    if (!handle) return 0;
    isOpen = 1;
    if (!SetInQueueSize(inQueueSize)) return 0;
    if (!SetOutQueueSize(outQueueSize)) return 0;
    if (!SetLineSettings(std::string(lineSettings))) return 0;
    if (!SetReadTimeout(readTimeoutMs)) return 0;
    return handle->ClearRts() ? 1 : 0;
}

int SerialPort::Close() {
    isOpen = 0;
    if (!handle) return 1;
    const bool closed = handle->Close();
    handle.reset();
    return closed ? 1 : 0;
}

int SerialPort::SetInQueueSize(uint16_t bytes) {
    inQueueSize = bytes;
    return isOpen ? (handle->SetQueueSizes(inQueueSize, outQueueSize) ? 1 : 0) : 1;
}

int SerialPort::SetOutQueueSize(uint16_t bytes) {
    outQueueSize = bytes;
    return isOpen ? (handle->SetQueueSizes(inQueueSize, outQueueSize) ? 1 : 0) : 1;
}

int SerialPort::SetLineSettings(const std::string& text) {
    lineSettings = StripSpaces(text);
    return isOpen ? ApplyLineSettings() : 1;
}

int SerialPort::ApplyLineSettings() {
    const auto settings = ParseLineSettings(lineSettings);
    if (!settings || !handle->Configure(*settings)) return 0;
    return handle->SetModemLines() ? 1 : 0;
}

int SerialPort::SetReadTimeout(int ms) {
    readTimeoutMs = ms;
    return isOpen ? ApplyTimeouts() : 1;
}

// Reads carry their own total timeout (readTimeoutMs); there is nothing to hand to the driver.
int SerialPort::ApplyTimeouts() { return handle ? 1 : 0; }

int SerialPort::WriteBlock(const uint8_t* data, uint16_t length) {
    if (!isOpen || length > kTxBufferSize) return 0;
    if (tracer) tracer->OnSent(*this, data, length, true);
    for (uint16_t i = 0; i < length; ++i) txBuffer[i] = data[i] ^ linkKey;
    // Whatever arrived unread before a command is stale: answers are read after their command.
    if (!handle->PurgeInput()) return 0;
    return handle->WriteAll(txBuffer.data(), length) ? 1 : 0;
}

int SerialPort::WriteByte(uint8_t b) {
    if (!isOpen) return 0;
    if (tracer) tracer->OnSent(*this, &b, 1, true);
    const uint8_t scrambled = b ^ linkKey;
    if (!handle->PurgeInput()) return 0;
    return handle->WriteAll(&scrambled, 1) ? 1 : 0;
}

int SerialPort::WriteLinkSeed() {
    if (!isOpen || !handle->PurgeInput()) return 0;
    if (tracer) tracer->OnSent(*this, &linkSeed, 1, false);
    return handle->WriteAll(&linkSeed, 1) ? 1 : 0;
}

int SerialPort::Read(uint8_t* buffer, uint16_t length) {
    if (!isOpen) return 0;
    std::optional<PriorityBoost> boost;
    if (!heldPriority) boost.emplace();
    const size_t got = handle->ReadExact(buffer, length, std::chrono::milliseconds(readTimeoutMs));
    if (got < length) {
        if (tracer) TraceShortRead(buffer, got, length);
        return 0;
    }
    for (uint16_t i = 0; i < length; ++i) buffer[i] ^= linkKey;
    if (tracer) tracer->OnReceived(*this, buffer, length, length);
    return 1;
}

// A short read leaves its bytes scrambled in the caller's buffer; the tracer gets them unscrambled.
void SerialPort::TraceShortRead(const uint8_t* buffer, size_t got, size_t wanted) {
    std::array<uint8_t, 64> plain{};
    const size_t shown = std::min(got, plain.size());
    for (size_t i = 0; i < shown; ++i) plain[i] = buffer[i] ^ linkKey;
    tracer->OnReceived(*this, plain.data(), shown, wanted);
}

void SerialPort::HoldReadPriority() {
    if (!heldPriority) heldPriority.emplace();
}

void SerialPort::ReleaseReadPriority() { heldPriority.reset(); }

int SerialPort::IsSerialPort() {
    Delay(kPropertiesSettleMs);
    const int subType = GetProviderSubType();
    Delay(kPropertiesSettleMs);
    return subType == kProviderRs232 ? 1 : 0;
}

int SerialPort::GetProviderSubType() {
    if (!isOpen) return -1;
    // The same settling waits as the two-step properties query this stands for: before it, and twice after.
    Delay(kPropertiesSettleMs);
    const int subType = handle->ProviderSubType();
    if (subType < 0) return -1;
    Delay(2 * kPropertiesSettleMs);
    return subType;
}

void SerialPort::Delay(unsigned ms) { clock.SpinMs(ms); }

}  // namespace qr5820
