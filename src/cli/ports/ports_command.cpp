#include "cli/ports/ports_command.h"

#include "cli/common/json_events.h"
#include "platform/port_details.h"
#include "platform/port_status.h"
#include "platform/port_table.h"

#include <CLI/CLI.hpp>

#include <cstdio>

namespace qr5820 {
namespace {

struct PortRow {
    int number;
    std::string path;
    PortDetails details;
    std::vector<PortHolder> holders;
};

std::string UsbText(const PortDetails& d) {
    if (!d.IsUsb()) return {};
    std::string text = "USB " + d.vendorId + ":" + d.productId;
    for (const std::string* part : {&d.manufacturer, &d.product})
        if (!part->empty()) text += " " + *part;
    if (!d.serialNumber.empty()) text += " serial " + d.serialNumber;
    return text;
}

void PrintText(const PortRow& row) {
    std::string line = std::to_string(row.number);
    line.insert(0, line.size() < 3 ? 3 - line.size() : 0, ' ');
    line += "  " + row.path;
    if (!row.details.byIdPath.empty()) line += "  " + row.details.byIdPath;
    if (const std::string usb = UsbText(row.details); !usb.empty()) line += "  " + usb;
    if (!DeviceExists(row.path)) line += "  (no such device)";
    if (!row.holders.empty())
        line += "  busy (pid " + std::to_string(row.holders[0].pid) + ": " + row.holders[0].command + ")";
    std::printf("%s\n", line.c_str());
}

void PrintJson(const PortRow& row) {
    const PortDetails& d = row.details;
    const std::string usbId = d.IsUsb() ? d.vendorId + ":" + d.productId : std::string();
    std::string line = "{\"number\":" + std::to_string(row.number) + ",\"device\":" + JsonString(row.path) +
                       ",\"by_id\":" + JsonString(d.byIdPath) + ",\"usb_id\":" + JsonString(usbId) +
                       ",\"maker\":" + JsonString(d.manufacturer) + ",\"product\":" + JsonString(d.product) +
                       ",\"serial_number\":" + JsonString(d.serialNumber) +
                       ",\"exists\":" + (DeviceExists(row.path) ? "true" : "false") +
                       ",\"busy\":" + (row.holders.empty() ? "false" : "true");
    if (!row.holders.empty())
        line += ",\"holder_pid\":" + std::to_string(row.holders[0].pid) +
                ",\"holder_command\":" + JsonString(row.holders[0].command);
    std::printf("%s}\n", line.c_str());
}

}  // namespace

int RunPortsCommand(const PortsCommandOptions& options, PortTable& ports) {
    const auto table = ports.Read();
    int shown = 0;
    // Numbers are positions in the table: a port in use stays listed, so the numbers never shift.
    for (size_t i = 0; i < table.size(); ++i) {
        // An empty entry is a number without a port (on Windows, a COM number the system does not have).
        if (table[i].empty() || IsPlaceholderPort(table[i])) continue;
        const PortRow row{static_cast<int>(i) + 1, table[i], DescribePort(table[i]), PortHolders(table[i])};
        options.json ? PrintJson(row) : PrintText(row);
        ++shown;
    }
    if (shown == 0 && !options.json) std::fprintf(stderr, "No usable serial port found.\n");
    return 0;
}

CLI::App* AddPortsCommand(CLI::App& app, PortsCommandOptions& options) {
    CLI::App* ports = app.add_subcommand(
        "ports", "List the serial ports (number, device, stable name, USB adapter, busy) without opening any");
    ports->add_flag("--json", options.json, "One JSON object per port");
    return ports;
}

}  // namespace qr5820
