/*
 * Gathers the Linux bench facts from /proc, the group database, udev's data files and sysfs,
 * without opening any serial port. It records which known port-taking programs are running,
 * whether brltty is installed, whether the user is root and which groups the user belongs to.
 * Then, for each system port that stat can reach, it records the owner group, USB details, other
 * holders, udev's ModemManager flag and the adapter's latency timer.
 */
#include "platform/bench_facts.h"

#include "platform/system_ports.h"

#include <grp.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace qr5820 {
namespace {

namespace fs = std::filesystem;

// Programs that open serial devices of their own accord: ModemManager probes each new one with AT commands,
// brltty claims common USB-serial adapters for braille displays, gpsd reads any it is pointed at.
constexpr const char* kPortTakers[] = {"ModemManager", "brltty", "gpsd"};
// brltty counts as installed when any one of these paths is executable by this user.
constexpr const char* kBrlttyPlaces[] = {"/usr/bin/brltty", "/usr/sbin/brltty", "/bin/brltty", "/sbin/brltty"};

// A missing or unreadable file gives an empty line.
std::string FirstLine(const fs::path& file) {
    std::ifstream in(file);
    std::string line;
    std::getline(in, line);
    return line;
}

std::vector<std::string> RunningPortTakers() {
    std::vector<std::string> running;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator("/proc", ec)) {
        const std::string pid = entry.path().filename();
        // Only numeric entries of /proc are processes. Each taker name is reported once, however
        // many copies run.
        if (pid.find_first_not_of("0123456789") != std::string::npos) continue;
        const std::string command = FirstLine(entry.path() / "comm");
        for (const char* taker : kPortTakers)
            if (command == taker && std::find(running.begin(), running.end(), command) == running.end())
                running.push_back(command);
    }
    return running;
}

std::string GroupName(gid_t id) {
    const group* found = getgrgid(id);
    // A group with no database entry is shown by its number.
    return found ? found->gr_name : std::to_string(id);
}

std::vector<std::string> UserGroups() {
    // The effective group comes first, and the supplementary groups follow; they may repeat it.
    std::vector<std::string> names = {GroupName(getegid())};
    // getgroups with size zero returns the count. A negative result gives an empty vector, and a
    // negative count adds nothing.
    std::vector<gid_t> ids(static_cast<size_t>(std::max(0, getgroups(0, nullptr))));
    const int count = getgroups(static_cast<int>(ids.size()), ids.data());
    for (int i = 0; i < count; ++i) names.push_back(GroupName(ids[static_cast<size_t>(i)]));
    return names;
}

// udev's record of the device: "E:ID_MM_DEVICE_IGNORE=1" tells ModemManager to leave it alone.
std::optional<bool> ModemManagerIgnores(const struct stat& device) {
    // Located by device numbers; for example, major 188 and minor 0 opens /run/udev/data/c188:0.
    // No file gives nothing, and a file without the exact line gives false.
    std::ifstream in("/run/udev/data/c" + std::to_string(major(device.st_rdev)) + ":" +
                     std::to_string(minor(device.st_rdev)));
    if (!in) return std::nullopt;
    for (std::string line; std::getline(in, line);)
        if (line == "E:ID_MM_DEVICE_IGNORE=1") return true;
    return false;
}

std::optional<int> LatencyTimer(const std::string& path) {
    // Looks under sysfs by the path's last component, so /dev/ttyUSB0 reads
    // /sys/class/tty/ttyUSB0/device/latency_timer. A missing file, or one that is not all digits,
    // gives nothing.
    const fs::path device = fs::path("/sys/class/tty") / fs::path(path).filename() / "device";
    const std::string line = FirstLine(device / "latency_timer");
    if (line.empty() || line.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
    return std::stoi(line);
}

}  // namespace

BenchFacts GatherBenchFacts() {
    BenchFacts facts;
    facts.runningPrograms = RunningPortTakers();
    facts.brlttyInstalled = std::any_of(std::begin(kBrlttyPlaces), std::end(kBrlttyPlaces),
                                        [](const char* place) { return access(place, X_OK) == 0; });
    facts.privileged = geteuid() == 0;
    facts.userGroups = UserGroups();
    for (const std::string& path : SystemPortNames()) {
        struct stat device {};
        // Names that are empty, or that stat cannot reach, are left out.
        if (path.empty() || stat(path.c_str(), &device) != 0) continue;
        BenchPort port;
        port.path = path;
        port.group = GroupName(device.st_gid);
        port.details = DescribePort(path);
        port.holders = PortHolders(path);
        port.modemManagerIgnores = ModemManagerIgnores(device);
        port.latencyTimerMs = LatencyTimer(path);
        facts.ports.push_back(port);
    }
    return facts;
}

}  // namespace qr5820
