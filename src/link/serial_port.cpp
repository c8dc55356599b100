/*
 * Drives one serial device opened through the SerialDeviceOpener. Open resolves the path, sizes
 * the queues, re-applies the stored line text and clears RTS. Each write scrambles its bytes with
 * the link key and purges unread input first. Reads wait for an exact count within the stored
 * timeout, then unscramble. Device failures pass through Failed, so DeviceVanished can report a
 * device that went away. Settings changed while the port is closed are only stored and take effect
 * at the next Open.
 */
#include "link/serial_port.h"

#include <algorithm>

namespace qr5820 {
namespace {

constexpr unsigned kPropertiesSettleMs = 10;
constexpr uint16_t kInQueueSize = 512;
constexpr uint16_t kOutQueueSize = 512;

}  // namespace

SerialPort::SerialPort(SerialDeviceOpener& devices, Clock& clock) : devices(devices), clock(clock) {}

SerialPort::~SerialPort() = default;

std::string SerialPort::DevicePath() const {
    if (!portPath.empty()) return portPath;
    return ports ? ports->DevicePath(portNumber) : std::string();
}

int SerialPort::SetPortNumber(int n) {
    // A number of 0 keeps both the current number and any path already set, so only the reopen
    // happens.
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
    // Compared as booleans, so any nonzero want matches an open port and nothing is reopened.
    if ((want != 0) == (isOpen != 0)) return 1;
    return want ? Open() : Close();
}

int SerialPort::Open() {
    const std::string path = DevicePath();
    vanished = false;
    // An empty path (no path set and no port table) fails without calling the opener.
    handle = path.empty() ? nullptr : devices.Open(path);
    if (!handle) return 0;
    isOpen = 1;
    if (!handle->SetQueueSizes(kInQueueSize, kOutQueueSize)) return 0;
    // A copy is passed because SetLineSettings overwrites lineSettings from its argument. The
    // stored text is parsed again and sent to the new device.
    if (!SetLineSettings(std::string(lineSettings))) return 0;
    return handle->ClearRts() ? 1 : 0;
}

int SerialPort::Close() {
    isOpen = 0;
    if (!handle) return 1;
    const bool closed = handle->Close();
    handle.reset();
    return closed ? 1 : 0;
}

int SerialPort::SetLineSettings(const std::string& text) {
    lineSettings = StripSpaces(text);
    return isOpen ? ApplyLineSettings() : 1;
}

int SerialPort::ApplyLineSettings() {
    const auto settings = ParseLineSettings(lineSettings);
    // Text that does not parse fails without touching the device or the vanished flag.
    if (!settings) return 0;
    if (!handle->Configure(*settings)) return Failed();
    return handle->SetModemLines() ? 1 : Failed();
}

int SerialPort::Failed() {
    if (handle && handle->Vanished()) vanished = true;
    return 0;
}

int SerialPort::SetReadTimeout(int ms) {
    readTimeoutMs = ms;
    return 1;
}

int SerialPort::WriteBlock(const uint8_t* data, uint16_t length) {
    // A block longer than the 2000-byte buffer is refused whole, and nothing is sent.
    if (!isOpen || length > kTxBufferSize) return 0;
    for (uint16_t i = 0; i < length; ++i) txBuffer[i] = data[i] ^ linkKey;
    // Whatever arrived unread before a command is stale: answers are read after their command.
    if (!handle->PurgeInput()) return Failed();
    return handle->WriteAll(txBuffer.data(), length) ? 1 : Failed();
}

int SerialPort::WriteByte(uint8_t b) {
    if (!isOpen) return 0;
    const uint8_t scrambled = b ^ linkKey;
    if (!handle->PurgeInput()) return Failed();
    return handle->WriteAll(&scrambled, 1) ? 1 : Failed();
}

int SerialPort::WriteLinkSeed() {
    if (!isOpen) return 0;
    if (!handle->PurgeInput()) return Failed();
    // The seed goes out as is, without the link key, unlike WriteByte and WriteBlock.
    return handle->WriteAll(&linkSeed, 1) ? 1 : Failed();
}

int SerialPort::Read(uint8_t* buffer, uint16_t length, size_t* arrived) {
    if (arrived) *arrived = 0;
    if (!isOpen) return 0;
    std::unique_ptr<PriorityBoost> boost;
    // Without a held boost, each read raises priority for its own duration only; the local boost
    // ends when Read returns.
    if (!heldPriority) boost = BoostThreadPriority();
    const size_t got = handle->ReadExact(buffer, length, std::chrono::milliseconds(readTimeoutMs));
    if (arrived) *arrived = got;
    // A short read returns before unscrambling, so partial bytes stay as they came off the wire.
    if (got < length) return Failed();
    for (uint16_t i = 0; i < length; ++i) buffer[i] ^= linkKey;
    return 1;
}

void SerialPort::HoldReadPriority() {
    if (!heldPriority) heldPriority = BoostThreadPriority();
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
