#include "cli/common/port_messages.h"

#include "update/port_sharing.h"

namespace qr5820 {
namespace {

// The groups that distributions give serial devices to; joining another (root, tty) grants far more, or nothing.
constexpr const char* kSerialDeviceGroups[] = {"dialout", "uucp"};

std::string PermissionText(const OpenDiagnosis& diagnosis) {
    const std::string owner = "permission denied: the device belongs to group '" + diagnosis.group + "'";
    for (const char* group : kSerialDeviceGroups)
        if (diagnosis.group == group && diagnosis.groupId != 0)
            return owner + "; add your user to it (e.g. sudo usermod -aG " + diagnosis.group +
                   " $USER) and log in again";
    return owner + ", which is no serial-device group; ask the administrator to give the device to the group "
                   "dialout (a udev rule)";
}

}  // namespace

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
    return "the device opens now; it may have been busy for a moment, try again";
}

std::string OpenFailureDetail(const std::string& port, const std::string& path) {
    if (path.empty()) return "Port " + port + " is not in the port table (see `qr5820 ports`).";
    return "Cannot open " + path + ": " + OpenFailureText(path);
}

std::string HeldByOthersDetail(const std::string& path) {
    const auto holders = path.empty() ? std::vector<PortHolder>{} : PortHolders(path);
    return holders.empty() ? std::string() : "Cannot open " + path + ": " + InUseText(holders);
}

}  // namespace qr5820
