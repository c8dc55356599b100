/*
 * Turns the facts gathered about a bench into the lines that `qr5820 doctor` prints. Each check
 * appends its lines to one shared vector, in the order CheckBench calls them, so the report's
 * order is fixed by that function. The checks only read BenchFacts and open nothing. The same
 * facts therefore always give the same lines, which lets tests compare whole vectors through
 * DoctorLine's equality.
 */
#include "cli/doctor/doctor_checks.h"

#include <algorithm>
#include <map>

namespace qr5820 {
namespace {

// The groups a person may be told to join: those made for serial ports. Never root or tty.
constexpr const char* kSerialGroups[] = {"dialout", "uucp"};

// An exact, case-sensitive match against the names in runningPrograms.
bool Running(const BenchFacts& facts, const std::string& program) {
    const auto& running = facts.runningPrograms;
    return std::find(running.begin(), running.end(), program) != running.end();
}

std::string Joined(const std::vector<std::string>& items) {
    std::string text;
    for (const std::string& item : items) text += (text.empty() ? "" : ", ") + item;
    return text;
}

std::string UsbIds(const PortDetails& details) { return details.vendorId + ":" + details.productId; }

// A running ModemManager is judged by the USB ports it may probe. A port whose ignore setting is
// unknown counts as not ignored, and each such port gets a udev rule line naming its vendor and
// product IDs.
void CheckModemManager(const BenchFacts& facts, std::vector<DoctorLine>& lines) {
    if (!Running(facts, "ModemManager")) {
        lines.push_back({Verdict::Ok, "ModemManager is not running", ""});
        return;
    }
    std::vector<std::string> probed, rules;
    for (const BenchPort& port : facts.ports) {
        if (!port.details.IsUsb() || port.modemManagerIgnores.value_or(false)) continue;
        probed.push_back(port.path);
        rules.push_back("ATTRS{idVendor}==\"" + port.details.vendorId + "\", ATTRS{idProduct}==\"" +
                        port.details.productId + "\", ENV{ID_MM_DEVICE_IGNORE}=\"1\"");
    }
    // The Ok line needs at least one port and no USB port left unignored; a bench whose ports are
    // all non-USB also passes. With no ports at all, a running ModemManager stays a Problem, since
    // no adapter can be shown to be ignored.
    if (!facts.ports.empty() && probed.empty()) {
        lines.push_back({Verdict::Ok, "ModemManager is running and told to ignore the adapters", ""});
        return;
    }
    // Only the first port's rule goes into the fix, as an example line; the text names every
    // unignored port.
    const std::string fix =
        "sudo systemctl disable --now ModemManager, or a udev rule in /etc/udev/rules.d/ that tells it to ignore "
        "the adapters" + (rules.empty() ? std::string() : ": " + rules.front());
    lines.push_back({Verdict::Problem,
                     "ModemManager is running and probes new serial devices, sending them bytes" +
                         (probed.empty() ? std::string() : " (not told to ignore " + Joined(probed) + ")"),
                     fix});
}

void CheckBrltty(const BenchFacts& facts, std::vector<DoctorLine>& lines) {
    // Either fact is enough for a Problem, so a brltty seen running counts even when the
    // installation check found nothing.
    if (!facts.brlttyInstalled && !Running(facts, "brltty")) {
        lines.push_back({Verdict::Ok, "brltty is not installed", ""});
        return;
    }
    lines.push_back({Verdict::Problem,
                     std::string("brltty is installed") + (Running(facts, "brltty") ? " and running" : "") +
                         ": it claims common USB-serial adapters (CH340, CP210x) as braille displays",
                     "sudo apt-get remove brltty, unless a braille display is used on this PC"});
}

void CheckGroups(const BenchFacts& facts, std::vector<DoctorLine>& lines) {
    // Administrator rights short-circuit the check: no group line is printed at all.
    if (facts.privileged) {
        lines.push_back({Verdict::Ok, "running with administrator rights: every port's group lets you in", ""});
        return;
    }
    // std::map keeps the groups sorted, so the Problem lines come in group-name order, one per
    // group, each naming all its closed ports.
    std::map<std::string, std::vector<std::string>> closed;  // group -> its ports the user is not let into
    for (const BenchPort& port : facts.ports) {
        // A port with no known owning group is skipped, so it can neither pass nor fail this
        // check.
        if (port.group.empty()) continue;
        if (std::find(facts.userGroups.begin(), facts.userGroups.end(), port.group) == facts.userGroups.end())
            closed[port.group].push_back(port.path);
    }
    if (closed.empty()) {
        lines.push_back({Verdict::Ok, "you are in the groups that own the serial ports", ""});
        return;
    }
    for (const auto& [group, ports] : closed) {
        // Only dialout and uucp earn the usermod fix. Any other owning group gets a request for a
        // udev rule instead, so the person is never told to join it.
        const bool serialGroup =
            std::find(std::begin(kSerialGroups), std::end(kSerialGroups), group) != std::end(kSerialGroups);
        lines.push_back({Verdict::Problem, "you are not in the group '" + group + "' that owns " + Joined(ports),
                         serialGroup ? "sudo usermod -aG " + group + " $USER, then log out and in again"
                                     : "ask the administrator for a udev rule that gives the adapters to a serial "
                                       "group (dialout)"});
    }
}

void CheckPorts(const BenchFacts& facts, std::vector<DoctorLine>& lines) {
    if (facts.ports.empty()) {
        lines.push_back(
            {Verdict::Note, "no serial port found", "plug in an adapter; `qr5820 ports` lists what the system sees"});
        return;
    }
    for (const BenchPort& port : facts.ports) {
        // Windows does not say who holds a port.
        if (facts.system == BenchSystem::Linux && port.holders.empty())
            lines.push_back({Verdict::Ok, PortDetailsText(port.details) + ": no other program holds it", ""});
        for (const PortHolder& holder : port.holders)
            lines.push_back({Verdict::Problem,
                             port.path + " is held by pid " + std::to_string(holder.pid) + " (" + holder.command + ")",
                             "close that program, or stop it from using this port"});
        if (port.details.IsUsb() && port.details.serialNumber.empty())
            lines.push_back({Verdict::Note,
                             port.path + " (" + UsbIds(port.details) +
                                 ") reports no serial number: its slot follows the USB socket it is plugged into",
                             "keep each adapter in its socket (/dev/serial/by-path names the socket)"});
        // An unknown timer or one of 1 ms says nothing. At 16 ms on /dev/ttyUSB0, the fix writes
        // to /sys/class/tty/ttyUSB0/device/latency_timer, using the text after the last '/'.
        if (port.latencyTimerMs && *port.latencyTimerMs > 1)
            lines.push_back({Verdict::Note,
                             port.path + ": latency timer " + std::to_string(*port.latencyTimerMs) +
                                 " ms; qr5820 sets low-latency mode while it writes",
                             "for other programs too: echo 1 | sudo tee /sys/class/tty/" +
                                 port.path.substr(port.path.find_last_of('/') + 1) + "/device/latency_timer"});
        // The driver line appears only when the facts name a driver.
        if (!port.driver.empty()) lines.push_back({Verdict::Ok, port.path + ": " + port.driver, ""});
    }
}

}  // namespace

// The return after the switch covers a value outside the three enumerators and keeps every path
// returning.
const char* VerdictWord(Verdict verdict) {
    switch (verdict) {
        case Verdict::Ok: return "ok";
        case Verdict::Note: return "note";
        case Verdict::Problem: return "problem";
    }
    return "ok";
}

std::vector<DoctorLine> CheckBench(const BenchFacts& facts) {
    std::vector<DoctorLine> lines;
    // Windows has none of Linux's port takers and groups; its lines are the ports and their drivers.
    if (facts.system == BenchSystem::Linux) {
        // The Linux checks come first, in this order, and the port lines always come last.
        CheckModemManager(facts, lines);
        CheckBrltty(facts, lines);
        if (Running(facts, "gpsd"))
            lines.push_back({Verdict::Note, "gpsd is running: it opens the serial devices it is pointed at",
                             "make sure none of its devices is an adapter of the bench"});
        CheckGroups(facts, lines);
    }
    CheckPorts(facts, lines);
    return lines;
}

}  // namespace qr5820
