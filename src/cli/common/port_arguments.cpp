/*
 * Turns port arguments into device paths and checks them before any port is opened. An all-digit
 * argument is a number looked up in the port table; anything else is taken as a path. The check
 * functions return an empty string when the argument passes, else the sentence that explains why
 * it does not.
 */
#include "cli/common/port_arguments.h"

#include "platform/port_status.h"
#include "platform/port_table.h"

namespace qr5820 {

bool IsPortNumber(const std::string& port) {
    // "007" counts as a number; "-1" and "3a" are treated as paths.
    return !port.empty() && port.find_first_not_of("0123456789") == std::string::npos;
}

std::string PortArgumentPath(PortTable& table, const std::string& port) {
    if (!IsPortNumber(port)) return port;
    // More than three digits gives an empty path without calling stoi, which also keeps stoi from
    // overflowing on a long run of digits.
    return port.size() > 3 ? std::string() : table.DevicePath(std::stoi(port));
}

void SetPortArgument(PortTable& table, SerialPort& port, const std::string& argument) {
    port.SetPortTable(table);
    // The port is closed here, so neither call can fail: only a later Open can.
    if (IsPortNumber(argument)) (void)port.SetPortNumber(std::stoi(argument));
    else (void)port.SetPortPath(argument);
}

std::string CheckPortArgument(PortTable& table, const std::string& port) {
    // An empty argument is neither a number nor a path.
    if (port.empty()) return "a port is a device path or a number";
    if (IsPortNumber(port) && (port.size() > 3 || std::stoi(port) < 1 || std::stoi(port) > kHighestPortNumber))
        return "port numbers run from 1 to " + std::to_string(kHighestPortNumber) + ", not " + port;
    // Raw mode and the exclusive lock would leave the person's own terminal unusable.
    const std::string path = PortArgumentPath(table, port);
    // A number the table has no device for yields an empty path and skips this test.
    if (!path.empty() && IsOwnTerminal(path))
        return (path == port ? port : "port " + port + " (" + path + ")") +
               " is this program's own terminal, not a radio's port";
    return {};
}

std::string CheckPortsDistinct(PortTable& table, const std::vector<std::string>& ports) {
    for (size_t i = 0; i < ports.size(); ++i) {
        for (size_t j = i + 1; j < ports.size(); ++j) {
            const std::string a = PortArgumentPath(table, ports[i]), b = PortArgumentPath(table, ports[j]);
            // Equal spellings are caught first. After that, devices are compared, so "3" and the
            // path the table gives for 3 collide. Each pair is tested once, and the first clash
            // found is the one reported.
            if (ports[i] == ports[j] || (!a.empty() && !b.empty() && SameDevice(a, b)))
                return ports[i] == ports[j] ? "the port " + ports[i] + " is named twice"
                                            : "--port " + ports[i] + " and --port " + ports[j] +
                                                  " are the same device; name each radio once";
        }
    }
    return {};
}

}  // namespace qr5820
