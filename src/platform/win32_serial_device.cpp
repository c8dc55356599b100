#include "platform/serial_device.h"

#include "platform/win32_device_name.h"

#include <windows.h>

#include <algorithm>

namespace qr5820 {
namespace {

static_assert(kProviderRs232 == PST_RS232);
// A read asks the driver for at most this long at a time, so a wrapped tick never makes a read endless.
constexpr DWORD kLongestReadMs = 60000;

BYTE ParityValue(char parity) {
    switch (parity) {
        case 'E': return EVENPARITY;
        case 'O': return ODDPARITY;
        default: return NOPARITY;
    }
}

class Win32SerialDevice final : public SerialDevice {
public:
    Win32SerialDevice(HANDLE handle, const DCB& saved, const COMMTIMEOUTS& savedTimeouts);
    ~Win32SerialDevice() override { Close(); }
    Win32SerialDevice(const Win32SerialDevice&) = delete;
    Win32SerialDevice& operator=(const Win32SerialDevice&) = delete;

    bool Configure(const LineSettings& settings) override;
    bool SetModemLines() override;
    bool ClearRts() override;
    bool SetQueueSizes(uint16_t inBytes, uint16_t outBytes) override;
    bool PurgeInput() override;
    bool WriteAll(const uint8_t* data, size_t length) override;
    size_t ReadExact(uint8_t* buffer, size_t length, std::chrono::milliseconds timeout) override;
    int ProviderSubType() const override;
    bool Vanished() const override;
    bool Close() override;

private:
    bool ModemLine(DWORD function);
    bool SetReadTimeout(DWORD ms);

    HANDLE handle_;
    DCB saved_;
    COMMTIMEOUTS savedTimeouts_;
    // What the driver was last told, so that reads with the same timeout make no extra driver call.
    DWORD readTimeoutMs_ = MAXDWORD;
};

class Win32SerialDeviceOpener final : public SerialDeviceOpener {
public:
    std::unique_ptr<SerialDevice> Open(const std::string& path) override;
};

std::unique_ptr<SerialDevice> Win32SerialDeviceOpener::Open(const std::string& path) {
    // No sharing: a port another program holds fails to open here.
    const HANDLE handle = CreateFileA(DeviceNamespacePath(path).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                      OPEN_EXISTING, 0, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return nullptr;
    DCB saved{};
    saved.DCBlength = sizeof saved;
    COMMTIMEOUTS savedTimeouts{};
    // A device without a line state is no serial line; what it had is put back at close.
    if (!GetCommState(handle, &saved) || !GetCommTimeouts(handle, &savedTimeouts)) {
        CloseHandle(handle);
        return nullptr;
    }
    return std::make_unique<Win32SerialDevice>(handle, saved, savedTimeouts);
}

Win32SerialDevice::Win32SerialDevice(HANDLE handle, const DCB& saved, const COMMTIMEOUTS& savedTimeouts)
    : handle_(handle), saved_(saved), savedTimeouts_(savedTimeouts) {
    // The link's short pauses (2 ms between frames) need the 1 ms system timer while a port is open.
    timeBeginPeriod(1);
}

bool Win32SerialDevice::Configure(const LineSettings& settings) {
    DCB dcb{};
    dcb.DCBlength = sizeof dcb;
    if (!GetCommState(handle_, &dcb)) return false;
    dcb.BaudRate = settings.baud;
    dcb.ByteSize = static_cast<BYTE>(settings.dataBits);
    dcb.Parity = ParityValue(settings.parity);
    dcb.fParity = settings.parity != 'N';
    dcb.StopBits = settings.stopBits == 2 ? TWOSTOPBITS : ONESTOPBIT;
    dcb.fBinary = TRUE;
    dcb.fDtrControl = DTR_CONTROL_ENABLE;
    dcb.fRtsControl = RTS_CONTROL_DISABLE;
    dcb.fOutxCtsFlow = FALSE;
    dcb.fOutxDsrFlow = FALSE;
    dcb.fDsrSensitivity = FALSE;
    dcb.fOutX = FALSE;
    dcb.fInX = FALSE;
    dcb.fNull = FALSE;
    dcb.fAbortOnError = FALSE;
    dcb.fTXContinueOnXoff = FALSE;
    // Pending output leaves first: a command is never sent half at the old speed and half at the new one.
    FlushFileBuffers(handle_);
    return SetCommState(handle_, &dcb) && ClearRts();
}

// A line that cannot report its modem lines has none to set (a pseudo-terminal behind a COM name):
// not an error, as on other systems.
bool Win32SerialDevice::ModemLine(DWORD function) {
    if (EscapeCommFunction(handle_, function)) return true;
    DWORD status = 0;
    return !GetCommModemStatus(handle_, &status);
}

bool Win32SerialDevice::SetModemLines() { return ModemLine(SETDTR) && ClearRts(); }

bool Win32SerialDevice::ClearRts() { return ModemLine(CLRRTS); }

bool Win32SerialDevice::SetQueueSizes(uint16_t inBytes, uint16_t outBytes) {
    return SetupComm(handle_, inBytes, outBytes);
}

bool Win32SerialDevice::PurgeInput() { return PurgeComm(handle_, PURGE_RXCLEAR); }

bool Win32SerialDevice::WriteAll(const uint8_t* data, size_t length) {
    size_t done = 0;
    while (done < length) {
        const DWORD chunk = static_cast<DWORD>(std::min<size_t>(length - done, MAXDWORD));
        DWORD written = 0;
        if (!WriteFile(handle_, data + done, chunk, &written, nullptr) || written == 0) return false;
        done += written;
    }
    return true;
}

bool Win32SerialDevice::SetReadTimeout(DWORD ms) {
    if (ms == readTimeoutMs_) return true;
    COMMTIMEOUTS timeouts{};
    if (!GetCommTimeouts(handle_, &timeouts)) return false;
    // Zero everywhere would mean "wait for ever"; a read with no time left takes only what has arrived.
    timeouts.ReadIntervalTimeout = ms == 0 ? MAXDWORD : 0;
    timeouts.ReadTotalTimeoutMultiplier = 0;
    timeouts.ReadTotalTimeoutConstant = ms;
    if (!SetCommTimeouts(handle_, &timeouts)) return false;
    readTimeoutMs_ = ms;
    return true;
}

size_t Win32SerialDevice::ReadExact(uint8_t* buffer, size_t length, std::chrono::milliseconds timeout) {
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + timeout;
    size_t got = 0;
    while (got < length) {
        // Rounded up: a read never ends before its total timeout.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
        const DWORD ms = static_cast<DWORD>(std::clamp<int64_t>(left, 0, kLongestReadMs));
        DWORD n = 0;
        const DWORD want = static_cast<DWORD>(std::min<size_t>(length - got, MAXDWORD));
        if (!SetReadTimeout(ms) || !ReadFile(handle_, buffer + got, want, &n, nullptr)) break;
        got += n;
        if (ms == 0) break;  // the total timeout has passed
    }
    return got;
}

int Win32SerialDevice::ProviderSubType() const {
    COMMPROP properties{};
    properties.wPacketLength = sizeof properties;
    if (!GetCommProperties(handle_, &properties)) return -1;
    // A driver that fills in nothing (wine's COM ports) reports no sub type at all; the device took a
    // line state at open, so it counts as a serial line, as a pseudo-terminal does on other systems.
    if (properties.dwServiceMask == 0) return kProviderRs232;
    return static_cast<int>(properties.dwProvSubType);
}

bool Win32SerialDevice::Vanished() const {
    // A removed device's handle stays valid, but the driver refuses every request on it.
    DWORD errors = 0;
    COMSTAT status{};
    return !ClearCommError(handle_, &errors, &status) && GetLastError() != ERROR_INVALID_HANDLE;
}

bool Win32SerialDevice::Close() {
    if (handle_ == INVALID_HANDLE_VALUE) return true;
    const HANDLE handle = handle_;
    handle_ = INVALID_HANDLE_VALUE;
    // The next program finds the port as this one found it.
    SetCommState(handle, &saved_);
    SetCommTimeouts(handle, &savedTimeouts_);
    timeEndPeriod(1);
    return CloseHandle(handle);
}

}  // namespace

SerialDeviceOpener& SystemSerialDevices() {
    static Win32SerialDeviceOpener opener;
    return opener;
}

}  // namespace qr5820
