#pragma once
// `qr5820 doctor`: the things that break a bench, each a line with its verdict and the fix.

namespace CLI {
class App;
}

namespace qr5820 {

CLI::App* AddDoctorCommand(CLI::App& app);

// Prints the checks; 0 when nothing is a problem, 1 otherwise.
int RunDoctorCommand();

}  // namespace qr5820
