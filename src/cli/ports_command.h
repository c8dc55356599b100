#pragma once
// `qr5820 ports`: the usable serial ports, as the port probe finds them.

namespace CLI {
class App;
}

namespace qr5820 {

CLI::App* AddPortsCommand(CLI::App& app);

// Prints one line per usable port; returns the exit status.
int RunPortsCommand();

}  // namespace qr5820
