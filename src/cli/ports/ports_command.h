#pragma once
// `qr5820 ports`: the port table as `qr5820 write --port NUMBER` reads it, without opening any port.

namespace CLI {
class App;
}

namespace qr5820 {

class PortTable;

struct PortsCommandOptions {
    bool json = false;  // JSON Lines, one object per port
};

CLI::App* AddPortsCommand(CLI::App& app, PortsCommandOptions& options);

// Prints one line per port; returns the exit status.
int RunPortsCommand(const PortsCommandOptions& options, PortTable& ports);

}  // namespace qr5820
