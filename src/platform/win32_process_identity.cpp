#include "platform/process_identity.h"
#include "platform/win32_text.h"

#include <iterator>
#include <windows.h>

namespace qr5820 {
namespace {

int64_t FileTimeValue(const FILETIME& time) {
    return static_cast<int64_t>((static_cast<uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime);
}

// The creation time in 100 ns units since 1601; 0 when the system does not tell.
int64_t CreationTime(HANDLE process) {
    FILETIME created{}, exited{}, kernel{}, user{};
    if (!GetProcessTimes(process, &created, &exited, &kernel, &user)) return 0;
    return FileTimeValue(created);
}

}  // namespace

ProcessIdentity ThisProcess() {
    ProcessIdentity self;
    wchar_t host[256];
    DWORD length = static_cast<DWORD>(std::size(host));
    if (GetComputerNameExW(ComputerNameDnsHostname, host, &length)) self.host = WideToUtf8(std::wstring(host, length));
    self.pid = static_cast<int64_t>(GetCurrentProcessId());
    self.startTime = CreationTime(GetCurrentProcess());
    return self;
}

bool ProcessAlive(const ProcessIdentity& process) {
    if (process.pid <= 0 || process.pid > MAXDWORD) return false;
    const HANDLE handle = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(process.pid));
    // Access denied: it exists but belongs to someone else.
    if (!handle) return GetLastError() == ERROR_ACCESS_DENIED;
    // A handle someone still holds keeps an ended process's id taken.
    bool alive = WaitForSingleObject(handle, 0) == WAIT_TIMEOUT;
    if (alive && process.startTime != 0) {
        const int64_t started = CreationTime(handle);
        alive = started == 0 || started == process.startTime;
    }
    CloseHandle(handle);
    return alive;
}

std::string LoginName() {
    wchar_t name[257];
    DWORD length = static_cast<DWORD>(std::size(name));
    if (!GetUserNameW(name, &length) || length == 0) return "";
    return WideToUtf8(std::wstring(name, length - 1));  // the length counted the closing zero
}

}  // namespace qr5820
