#pragma once
// `qr5820 line-check`: with the adapter's transmit and receive wires bridged, sends test patterns at every
// speed a write uses and says whether the cable and adapter carry them intact and in good time.

#include <string>

namespace CLI {
class App;
}

namespace qr5820 {

class PortTable;

struct LineCheckOptions {
    std::string port;  // a device path or a number of the port table
    int rounds = 5;    // single bytes and frames sent at each speed
    bool json = false; // one JSON object per speed and one with the verdict
};

CLI::App* AddLineCheckCommand(CLI::App& app, LineCheckOptions& options, PortTable& table);

// Runs the check; returns the exit status (0 line good, 1 any other verdict, 3 interrupted).
int RunLineCheckCommand(const LineCheckOptions& options, PortTable& table);

}  // namespace qr5820
