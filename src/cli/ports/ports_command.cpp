/*
 * Lists the port table for the ports subcommand without opening a port. RunPortsCommand reads the
 * PortTable once and skips empty and placeholder entries. For each other entry it builds a PortRow
 * from DescribePort and PortHolders, then prints it as a text line or as one JSON object.
 */
#include "cli/ports/ports_command.h"

#include "cli/common/json_object.h"
#include "cli/common/shared_options.h"
#include "platform/port_details.h"
#include "platform/port_status.h"
#include "platform/port_table.h"

#include <CLI/CLI.hpp>

#include <cstdio>

namespace qr5820 {
namespace {

// One listed port. number is its 1-based table position. Of holders, only the first is printed.
struct PortRow {
    int number;
    std::string path;
    PortDetails details;
    std::vector<PortHolder> holders;
};

// Empty for a non-USB port, so PrintText adds nothing. Example: ids 1234:5678 with product "X" and
// no maker give "USB 1234:5678 X".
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
    // Right-aligns the number in three characters: 7 becomes "  7". A longer number is left whole.
    line.insert(0, line.size() < 3 ? 3 - line.size() : 0, ' ');
    line += "  " + row.path;
    if (!row.details.byIdPath.empty()) line += "  " + row.details.byIdPath;
    if (const std::string usb = UsbText(row.details); !usb.empty()) line += "  " + usb;
    // Checked when printing: a table entry can name a path that is not there.
    if (!DeviceExists(row.path)) line += "  (no such device)";
    if (!row.holders.empty())
        line += "  busy (pid " + std::to_string(row.holders[0].pid) + ": " + row.holders[0].command + ")";
    std::printf("%s\n", line.c_str());
}

void PrintJson(const PortRow& row) {
    const PortDetails& d = row.details;
    // Every key is always written; usb_id is an empty string for a port that is not USB.
    const std::string usbId = d.IsUsb() ? d.vendorId + ":" + d.productId : std::string();
    JsonObject object = JsonEvent("port");
    object.Integer("number", row.number)
        .String("device", row.path)
        .String("by_id", d.byIdPath)
        .String("usb_id", usbId)
        .String("maker", d.manufacturer)
        .String("product", d.product)
        .String("serial_number", d.serialNumber)
        .Bool("exists", DeviceExists(row.path))
        .Bool("busy", !row.holders.empty());
    // Holder fields appear only when busy is true.
    if (!row.holders.empty())
        object.Integer("holder_pid", row.holders[0].pid).String("holder_command", row.holders[0].command);
    std::fputs(object.Line().c_str(), stdout);
}

}  // namespace

int RunPortsCommand(const PortsCommandOptions& options, PortTable& ports) {
    const auto table = ports.Read();
    int shown = 0;
    // Numbers are positions in the table: a port in use stays listed, so the numbers never shift.
    for (size_t i = 0; i < table.size(); ++i) {
        // An empty entry is a number without a port (on Windows, a COM number the system does not have).
        if (table[i].empty() || IsPlaceholderPort(table[i])) continue;
        // Index i becomes number i+1, so entry 0 is port 1; skipped entries leave gaps rather than
        // renumbering.
        const PortRow row{static_cast<int>(i) + 1, table[i], DescribePort(table[i]), PortHolders(table[i])};
        options.json ? PrintJson(row) : PrintText(row);
        ++shown;
    }
    // Only in text mode, and the exit status stays 0 either way; in JSON mode an empty list is
    // just no objects.
    if (shown == 0 && !options.json) std::fprintf(stderr, "No usable serial port found.\n");
    return 0;
}

CLI::App* AddPortsCommand(CLI::App& app, PortsCommandOptions& options) {
    CLI::App* ports = app.add_subcommand(
        "ports", "List the serial ports (number, device, stable name, USB adapter, busy) without opening any");
    AddJsonFlag(*ports, options.json, "One JSON object per port");
    return ports;
}

}  // namespace qr5820
