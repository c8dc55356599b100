/*
 * Registers the `doctor` command and runs it. The run gathers the bench's facts once, passes them
 * to CheckBench, and prints each line with its verdict word, plus an indented fix line when one is
 * given. The exit status depends only on whether any line is a Problem.
 */
#include "cli/doctor/doctor_command.h"

#include "cli/doctor/doctor_checks.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <cstdio>

namespace qr5820 {

CLI::App* AddDoctorCommand(CLI::App& app) {
    CLI::App* doctor = app.add_subcommand("doctor", "Check this PC for what breaks a bench of radios, and say the fix");
    doctor->footer(
        "On Linux: ModemManager and brltty (they grab or probe serial adapters), the groups that own the ports, "
        "adapters without a serial number, ports held by other programs, the latency timer. On Windows: the COM "
        "ports and their drivers. Opens no port. Exit status: 0 when nothing is a problem, 1 otherwise.");
    return doctor;
}

int RunDoctorCommand() {
    const std::vector<DoctorLine> lines = CheckBench(GatherBenchFacts());
    for (const DoctorLine& line : lines) {
        // "%-8s" pads the verdict word to eight columns. The fix line fills the same eight with an
        // empty string, so "fix:" lines up under the text above it.
        std::printf("%-8s %s\n", VerdictWord(line.verdict), line.text.c_str());
        if (!line.fix.empty()) std::printf("%-8s fix: %s\n", "", line.fix.c_str());
    }
    const bool problem = std::any_of(lines.begin(), lines.end(),
                                     [](const DoctorLine& line) { return line.verdict == Verdict::Problem; });
    // Notes and Ok lines never change the status; one Problem line is enough for 1.
    return problem ? 1 : 0;
}

}  // namespace qr5820
