#include "platform/port_status.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <grp.h>
#include <sstream>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <termios.h>
#include <unistd.h>

namespace qr5820 {
namespace {

namespace fs = std::filesystem;

// The character device behind a path, or 0.
dev_t DeviceOf(const std::string& path) {
    struct stat st {};
    if (stat(path.c_str(), &st) != 0 || !S_ISCHR(st.st_mode)) return 0;
    return st.st_rdev;
}

dev_t DeviceOfFd(int fd) {
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISCHR(st.st_mode)) return 0;
    return st.st_rdev;
}

constexpr unsigned kFirstPtsMajor = 136, kLastPtsMajor = 143;

bool IsPseudoTerminal(dev_t device) { return major(device) >= kFirstPtsMajor && major(device) <= kLastPtsMajor; }

// Pseudo-terminal slaves (majors 136..143) have no sysfs entry; every other tty's says subsystem "tty".
// Everything else (/dev/null, which every shell holds) is no port anyone can hold.
bool IsTerminalDevice(dev_t device) {
    if (IsPseudoTerminal(device)) return true;
    std::error_code ec;
    const fs::path entry = "/sys/dev/char/" + std::to_string(major(device)) + ":" + std::to_string(minor(device));
    return fs::read_symlink(entry / "subsystem", ec).filename() == "tty";
}

std::string FirstLine(const fs::path& file) {
    std::ifstream in(file);
    std::string line;
    std::getline(in, line);
    return line;
}

// The number N of /dev/pts/N.
long PseudoTerminalIndex(dev_t device) {
    return static_cast<long>((major(device) - kFirstPtsMajor) * 256 + minor(device));
}

// The descriptor is a pseudo-terminal master (an open /dev/ptmx) of pts index; the kernel names the index
// in the descriptor's fdinfo.
bool IsMasterOf(const fs::path& fd, long index) {
    std::error_code ec;
    const std::string target = fs::read_symlink(fd, ec).string();
    if (ec || (target != "/dev/ptmx" && target != "/dev/pts/ptmx")) return false;
    std::ifstream info(fd.parent_path().parent_path() / "fdinfo" / fd.filename());
    for (std::string line; std::getline(info, line);)
        if (line.rfind("tty-index:", 0) == 0) return std::stol(line.substr(10)) == index;
    return false;
}

// The command name of a process (its comm), readable for every process.
std::string CommandOf(const std::string& pid) { return FirstLine(fs::path("/proc") / pid / "comm"); }

// What /proc/PID/stat says of a process that matters here; every user may read it.
struct ProcessStat {
    dev_t controllingTerminal = 0;  // field 7, tty_nr; 0 without one
    bool kernelThread = false;      // flags (field 9) hold PF_KTHREAD: it holds no device
};

dev_t TerminalNumberToDevice(unsigned long long n) {
    return n == 0 ? 0 : makedev((n >> 8) & 0xfff, (n & 0xff) | ((n >> 12) & 0xfff00));
}

ProcessStat StatOf(const fs::path& process) {
    ProcessStat result;
    const std::string stat = FirstLine(process / "stat");
    // The command name in field 2 may hold spaces; the fields after it start past its closing parenthesis.
    const size_t end = stat.rfind(')');
    if (end == std::string::npos) return result;
    std::istringstream fields(stat.substr(end + 1));
    std::string state, ppid, pgrp, session, tpgid;
    long long ttyNumber = 0;
    unsigned long long flags = 0;
    fields >> state >> ppid >> pgrp >> session >> ttyNumber >> tpgid >> flags;
    constexpr unsigned long long kKernelThreadFlag = 0x00200000;  // PF_KTHREAD
    result.controllingTerminal = TerminalNumberToDevice(static_cast<unsigned long long>(ttyNumber));
    result.kernelThread = (flags & kKernelThreadFlag) != 0;
    return result;
}

// The controlling terminal's device, or 0 without one.
dev_t ControllingTerminal() { return StatOf("/proc/self").controllingTerminal; }

// proc mounted with hidepid=2 (or "invisible") shows an unprivileged user only their own processes.
bool OtherUsersHidden() {
    if (geteuid() == 0) return false;
    std::ifstream in("/proc/self/mountinfo");
    for (std::string line; std::getline(in, line);) {
        std::istringstream fields(line);
        std::string id, parent, device, root, mountPoint;
        fields >> id >> parent >> device >> root >> mountPoint;
        if (mountPoint != "/proc") continue;
        return line.find("hidepid=2") != std::string::npos || line.find("hidepid=invisible") != std::string::npos;
    }
    return false;
}

std::string GroupName(gid_t gid) {
    if (const group* g = getgrgid(gid)) return g->gr_name;
    return std::to_string(gid);
}

}  // namespace

HolderSearch SearchPortHolders(const std::string& path) {
    HolderSearch search;
    const dev_t device = DeviceOf(path);
    if (device == 0 || !IsTerminalDevice(device)) return search;
    search.hidden = OtherUsersHidden();
    const std::string self = std::to_string(getpid());
    std::error_code ec;
    for (const auto& process : fs::directory_iterator("/proc", ec)) {
        const std::string pid = process.path().filename().string();
        if (pid.find_first_not_of("0123456789") != std::string::npos || pid == self) continue;
        const ProcessStat stat = StatOf(process.path());
        if (stat.kernelThread) continue;
        // A login or getty on the port has it as its controlling terminal, which shows without its files.
        bool holds = stat.controllingTerminal == device;
        std::error_code fdError;
        bool holdsSlave = false, holdsMaster = false;
        // stat() follows each descriptor to its device without opening anything.
        for (const auto& fd : fs::directory_iterator(process.path() / "fd", fdError)) {
            holdsSlave = holdsSlave || DeviceOf(fd.path().string()) == device;
            holdsMaster = holdsMaster ||
                          (IsPseudoTerminal(device) && IsMasterOf(fd.path(), PseudoTerminalIndex(device)));
        }
        if (holds || holdsSlave) search.holders.push_back({std::stoi(pid), CommandOf(pid), holdsMaster});
        else if (fdError == std::errc::permission_denied) search.unchecked.push_back({std::stoi(pid), CommandOf(pid)});
    }
    return search;
}

std::vector<PortHolder> PortHolders(const std::string& path) { return SearchPortHolders(path).holders; }

bool IsOwnTerminal(const std::string& path) {
    const dev_t device = DeviceOf(path);
    if (device == 0) return false;
    for (int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO})
        if (isatty(fd) && DeviceOfFd(fd) == device) return true;
    // /dev/tty is only an alias (its own device 5:0); the kernel names the terminal behind it.
    const dev_t controlling = ControllingTerminal();
    return device == makedev(5, 0) || (controlling != 0 && controlling == device);
}

bool SameDevice(const std::string& a, const std::string& b) {
    struct stat sa {}, sb {};
    if (stat(a.c_str(), &sa) == 0 && stat(b.c_str(), &sb) == 0) {
        if (S_ISCHR(sa.st_mode) && S_ISCHR(sb.st_mode)) return sa.st_rdev == sb.st_rdev;
        return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
    }
    std::error_code ec;
    return fs::absolute(a, ec).lexically_normal() == fs::absolute(b, ec).lexically_normal();
}

OpenDiagnosis DiagnoseOpenFailure(const std::string& path) {
    OpenDiagnosis result;
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) {
        result.cause = errno == ENOENT || errno == ENOTDIR ? OpenFailure::NoSuchDevice : OpenFailure::Other;
        result.systemError = std::strerror(errno);
        return result;
    }
    if (!S_ISCHR(st.st_mode)) {
        result.cause = OpenFailure::NotADevice;
        return result;
    }
    const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        result.systemError = std::strerror(error);
        if (error == EACCES || error == EPERM) {
            result.cause = OpenFailure::PermissionDenied;
            result.group = GroupName(st.st_gid);
            result.groupId = static_cast<long>(st.st_gid);
        } else if (error == EBUSY) {
            result.cause = OpenFailure::InUse;
        } else if (error == ENOENT || error == ENXIO || error == ENODEV) {
            result.cause = OpenFailure::NoSuchDevice;
        } else {
            result.cause = OpenFailure::Other;
        }
        return result;
    }
    termios tio{};
    if (flock(fd, LOCK_EX | LOCK_NB) != 0 || !PortHolders(path).empty()) result.cause = OpenFailure::InUse;
    else if (tcgetattr(fd, &tio) != 0) result.cause = OpenFailure::NotSerial;
    ::close(fd);
    return result;
}

bool IsPlaceholderPort(const std::string& path) {
    // The serial core reports type 0 for a UART slot without hardware.
    return FirstLine(fs::path("/sys/class/tty") / fs::path(path).filename() / "type") == "0";
}

bool DeviceExists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

}  // namespace qr5820
