#include "cli/ports_command.h"

#include "platform/port_table.h"
#include "protocol/loader_link.h"
#include "protocol/primitives.h"

#include <CLI/CLI.hpp>

#include <cstdio>

namespace qr5820 {

int RunPortsCommand() {
    LoaderLink link;
    int found = 0;
    const int count = static_cast<int>(PortTable().size());
    // The same probe as the desktop program: open each number, ask whether it is a serial line.
    for (int n = 1; n <= count; ++n) {
        link.SetPortNumber(n);
        if (link.SetOpen(1) && link.IsSerialPort()) {
            std::printf("%3d  %s\n", n, link.DevicePath().c_str());
            ++found;
        }
    }
    LinkClose(link, nullptr);
    if (found == 0) std::fprintf(stderr, "No usable serial port found.\n");
    return 0;
}

CLI::App* AddPortsCommand(CLI::App& app) {
    return app.add_subcommand("ports", "List the usable serial ports (number and device path)");
}

}  // namespace qr5820
