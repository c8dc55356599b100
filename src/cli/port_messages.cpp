/*
 * Turns a failed port open into the words shown to the user. OpenFailureText asks
 * DiagnoseOpenFailure for the cause and maps each cause to one sentence. For a port in use it asks
 * PortHolders who holds it and lets InUseText list them.
 */
#include "cli/port_messages.h"

namespace qr5820 {

std::string InUseText(const std::vector<PortHolder>& holders) {
    std::string text = "in use by another program";
    // With no known holders the bare phrase is returned, so there are never empty parentheses.
    if (holders.empty()) return text;
    text += " (";
    for (size_t i = 0; i < holders.size(); ++i)
        text += (i ? ", pid " : "pid ") + std::to_string(holders[i].pid) + ": " + holders[i].command;
    return text + ")";
}

std::string OpenFailureText(const std::string& path) {
    const OpenDiagnosis diagnosis = DiagnoseOpenFailure(path);
    switch (diagnosis.cause) {
        case OpenFailure::NoSuchDevice: return "no such device (see `qr5820 ports`)";
        case OpenFailure::NotADevice: return "not a serial device (not a device at all)";
        case OpenFailure::NotSerial: return "not a serial device";
        case OpenFailure::PermissionDenied:
            return "permission denied: the device belongs to group '" + diagnosis.group +
                   "'; add your user to it (e.g. sudo usermod -aG " + diagnosis.group + " $USER) and log in again";
        case OpenFailure::InUse: return InUseText(PortHolders(path));
        case OpenFailure::Other: return diagnosis.systemError;
        case OpenFailure::None: break;
    }
    // Reached for None: the second attempt opened the device, so the first failure has since
    // passed.
    return "the device opens now; it may have been busy for a moment, try again";
}

}  // namespace qr5820
