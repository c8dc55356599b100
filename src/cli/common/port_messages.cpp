/*
 * Turns a failed open into the words of the detail line. DiagnoseOpenFailure asks the system again
 * why the open fails, and each cause gets its own text. A device in use lists the processes
 * PortHolders finds holding it. Other callers use these texts for a port argument that names no
 * device, and for a device held by others.
 */
#include "cli/common/port_messages.h"

namespace qr5820 {
namespace {

// The groups that distributions give serial devices to; joining another (root, tty) grants far more, or nothing.
constexpr const char* kSerialDeviceGroups[] = {"dialout", "uucp"};

// Both the group's name and a nonzero id must match. A group named dialout with id 0 therefore
// gets the text that sends the person to the administrator.
std::string PermissionText(const OpenDiagnosis& diagnosis) {
    const std::string owner = "permission denied: the device belongs to group '" + diagnosis.group + "'";
    for (const char* group : kSerialDeviceGroups)
        if (diagnosis.group == group && diagnosis.groupId != 0)
            return owner + "; add your user to it (e.g. sudo usermod -aG " + diagnosis.group +
                   " $USER) and log in again";
    return owner + ", which is no serial-device group; ask the administrator to give the device to the group "
                   "dialout (a udev rule)";
}

std::string HolderText(const PortHolder& holder) {
    std::string text = "pid " + std::to_string(holder.pid) + ": " + holder.command;
    // Only a holder of both ends of a pseudo-terminal gets the extra explanation.
    if (!holder.holdsBothEnds) return text;
    text += ", which holds both ends of this pseudo-terminal";
    // socat keeps the slave side of a PTY address open unless told to wait for another program to open it.
    if (holder.command == "socat") text += "; give socat this end's PTY address with the option wait-slave";
    return text;
}

}  // namespace

std::string InUseText(const std::vector<PortHolder>& holders) {
    std::string text = "in use by another program";
    // Without known holders, the text has no parentheses.
    if (holders.empty()) return text;
    text += " (";
    // Two holders give "(pid 12: a; pid 40: b)": a semicolon goes before every holder but the
    // first.
    for (size_t i = 0; i < holders.size(); ++i) text += (i ? "; " : "") + HolderText(holders[i]);
    return text + ")";
}

std::string OpenFailureText(const std::string& path) {
    const OpenDiagnosis diagnosis = DiagnoseOpenFailure(path);
    switch (diagnosis.cause) {
        case OpenFailure::NoSuchDevice: return "no such device (see `qr5820 ports`)";
        case OpenFailure::NotADevice: return "not a serial device (not a device at all)";
        case OpenFailure::NotSerial: return "not a serial device";
        case OpenFailure::PermissionDenied: return PermissionText(diagnosis);
        case OpenFailure::InUse: return InUseText(PortHolders(path));
        case OpenFailure::Other: return diagnosis.systemError;
        case OpenFailure::None: break;
    }
    // Reached on None, when the second attempt opened the device that failed before.
    return "the device opens now; it may have been busy for a moment, try again";
}

std::string OpenFailureDetail(const std::string& port, const std::string& path) {
    // An empty path means a number the port table has no device for.
    if (path.empty()) return "Port " + port + " is not in the port table (see `qr5820 ports`).";
    return "Cannot open " + path + ": " + OpenFailureText(path);
}

std::string HeldByOthersDetail(const std::string& path) {
    // An empty path skips the search and yields an empty result.
    const auto holders = path.empty() ? std::vector<PortHolder>{} : PortHolders(path);
    return holders.empty() ? std::string() : "Cannot open " + path + ": " + InUseText(holders);
}

}  // namespace qr5820
