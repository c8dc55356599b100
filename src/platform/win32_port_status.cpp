#include "platform/port_status.h"

#include "platform/win32_device_name.h"

#include <windows.h>

#include <algorithm>
#include <cctype>

namespace qr5820 {
namespace {

std::string SystemErrorText(DWORD error) {
    char text[512] = {};
    const DWORD n = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error, 0,
                                   text, sizeof text, nullptr);
    std::string message(text, n);
    while (!message.empty() && std::isspace(static_cast<unsigned char>(message.back()))) message.pop_back();
    return message.empty() ? "system error " + std::to_string(error) : message;
}

}  // namespace

// Windows does not say which process holds a port; its exclusive open refuses a port that any process holds.
HolderSearch SearchPortHolders(const std::string&) { return {}; }

std::vector<PortHolder> PortHolders(const std::string&) { return {}; }

bool IsOwnTerminal(const std::string& path) {
    std::string name = DosDeviceName(path);
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::toupper(c); });
    return name == "CON" || name == "CONIN$" || name == "CONOUT$";
}

bool SameDevice(const std::string& a, const std::string& b) {
    std::string left = DosDeviceName(a), right = DosDeviceName(b);
    for (std::string* name : {&left, &right})
        std::transform(name->begin(), name->end(), name->begin(), [](unsigned char c) { return std::toupper(c); });
    return left == right;
}

bool DeviceExists(const std::string& path) {
    char target[1024];
    return QueryDosDeviceA(DosDeviceName(path).c_str(), target, sizeof target) != 0;
}

OpenDiagnosis DiagnoseOpenFailure(const std::string& path) {
    OpenDiagnosis result;
    // A folder or a file answers an exclusive open with "access denied" as a busy port does; the system's
    // device names, and what is named in its device namespace (\\.\...), are never files.
    const bool deviceName = DeviceExists(path) || DosDeviceName(path) != path;
    if (!deviceName && GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES) {
        result.cause = OpenFailure::NotADevice;
        return result;
    }
    const HANDLE handle = CreateFileA(DeviceNamespacePath(path).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                      OPEN_EXISTING, 0, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        result.systemError = SystemErrorText(error);
        switch (error) {
            case ERROR_FILE_NOT_FOUND:
            case ERROR_PATH_NOT_FOUND:
                result.cause = OpenFailure::NoSuchDevice;
                break;
            // A COM port another program holds answers "access denied".
            case ERROR_ACCESS_DENIED:
            case ERROR_SHARING_VIOLATION:
                result.cause = OpenFailure::InUse;
                break;
            default:
                result.cause = OpenFailure::Other;
        }
        return result;
    }
    DCB dcb{};
    dcb.DCBlength = sizeof dcb;
    if (!GetCommState(handle, &dcb)) result.cause = OpenFailure::NotSerial;
    CloseHandle(handle);
    return result;
}

// The system lists no COM port without hardware behind it.
bool IsPlaceholderPort(const std::string&) { return false; }

}  // namespace qr5820
