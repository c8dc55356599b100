#pragma once
// Questions about a serial device: who holds it, whether it is this program's own terminal, whether it
// is an empty UART slot, and why an open failed. (What it is: port_details.h.)

#include <string>
#include <vector>

namespace qr5820 {

struct PortHolder {
    int pid = 0;
    std::string command;
    // It also holds the master side of this pseudo-terminal: it is the line's far end as well (a pair
    // made by socat keeps both ends of each pseudo-terminal open).
    bool holdsBothEnds = false;
};

// Who may be using a terminal device besides this process, as far as this user may look (under /proc).
struct HolderSearch {
    std::vector<PortHolder> holders;    // have it open, or have it as their controlling terminal
    std::vector<PortHolder> unchecked;  // other users' processes whose open files this user may not see
    bool hidden = false;                // the system hides other users' processes altogether (proc's hidepid)
    // Every process was looked at: no holder can have been missed.
    bool Complete() const { return unchecked.empty() && !hidden; }
};

// Complete and empty for a device that is no terminal, or for a path that is none.
HolderSearch SearchPortHolders(const std::string& path);

// The holders alone.
std::vector<PortHolder> PortHolders(const std::string& path);

// The device is this process's controlling terminal or its standard input, output or error.
bool IsOwnTerminal(const std::string& path);

// Two names of one device or file: links, extra slashes, another node of the same device, "COM3" and
// "\\.\COM3". Names of nothing that exists are compared as normalised paths.
bool SameDevice(const std::string& a, const std::string& b);

enum class OpenFailure { None, NoSuchDevice, NotADevice, PermissionDenied, InUse, NotSerial, Other };

struct OpenDiagnosis {
    OpenFailure cause = OpenFailure::None;
    std::string group;        // the group that owns the device (for PermissionDenied)
    long groupId = -1;        // its number
    std::string systemError;  // the system's own words for Other
};

// Why an exclusive open of the device fails; tries the open once more and closes it again at once.
OpenDiagnosis DiagnoseOpenFailure(const std::string& path);

// A UART slot the serial core lists without hardware behind it (sysfs type 0).
bool IsPlaceholderPort(const std::string& path);

// The device is there (its node on Linux, its name on Windows); it may still be busy or no serial line.
bool DeviceExists(const std::string& path);

}  // namespace qr5820
