/*
 * Runs `qr5820 line-check`: it opens one serial port, measures echoes of test patterns at every
 * speed from LineCheckSpeeds, and judges the line from what it finds. A LineCheckReport writes the
 * heading, each speed and the end, as text or JSON. An interrupt only sets a flag that is handed
 * to MeasureSpeed as its stop test. The port is closed before any canceled or final result is
 * reported.
 */
#include "cli/line_check/line_check_command.h"

#include "cli/common/exit_status.h"
#include "cli/common/port_arguments.h"
#include "cli/common/port_messages.h"
#include "cli/common/shared_options.h"
#include "cli/line_check/line_check_plan.h"
#include "cli/line_check/line_check_report.h"
#include "cli/line_check/line_probe.h"
#include "cli/line_check/line_verdict.h"
#include "cli/line_check/round_trip_stats.h"
#include "cli/terminal/interrupt_watch.h"
#include "link/serial_port.h"
#include "update/messages.h"

#include <CLI/CLI.hpp>

#include <atomic>
#include <cstdio>

namespace qr5820 {
namespace {

constexpr int kMostRounds = 100;
constexpr const char* kInterruptedText = "Interrupted: the check stopped and the port is back as it was.";

// Why the port cannot be opened, in the words a write uses; empty when it is open.
std::string OpenPort(PortTable& table, SerialPort& port, const std::string& argument, const std::string& path) {
    // A port argument that maps to no device path fails here, without any attempt to open it.
    if (path.empty()) return OpenFailureDetail(argument, path);
    if (std::string held = HeldByOthersDetail(path); !held.empty()) return held;
    SetPortArgument(table, port, argument);
    if (port.Open()) return {};
    (void)port.Close();  // it may have opened and then refused its settings; the open failure is what counts
    return OpenFailureDetail(argument, path);
}

}  // namespace

CLI::App* AddLineCheckCommand(CLI::App& app, LineCheckOptions& options, PortTable& table) {
    CLI::App* check = app.add_subcommand(
        "line-check", "Test the cable and adapter: with TXD and RXD bridged, send test patterns at every speed a "
                      "write uses and check what comes back");
    check->add_option("--port", options.port, "Device path (e.g. /dev/ttyUSB0) or port number (see `qr5820 ports`)")
        ->type_name("DEVICE")
        ->required()
        ->check(CLI::Validator([&table](const std::string& port) { return CheckPortArgument(table, port); }, ""));
    check->add_option("--rounds", options.rounds,
                      "Send N single bytes and N " + std::to_string(FrameBytes()) +
                          "-byte frames at each speed; the times shown are their median and worst")
        ->capture_default_str()
        ->type_name("N")
        ->check(WholeNumberIn(1, kMostRounds, "a number of rounds"));
    AddJsonFlag(*check, options.json, "One JSON object per speed and a last one with the verdict");
    check->footer(
        "Bridge the adapter's TXD and RXD (or plug the radio's cable into a loopback plug); no radio is needed. "
        "The patterns hold no byte of the loader's entry command, so a loader on the line never answers them.\n"
        "Exit status: 0 line good, 1 any other verdict or a port that cannot be opened, 2 bad usage, "
        "3 interrupted.");
    return check;
}

int RunLineCheckCommand(const LineCheckOptions& options, PortTable& table) {
    const std::string path = PortArgumentPath(table, options.port);
    LineCheckReport report(stdout, options.json, options.port, path, options.rounds);
    std::atomic<bool> stop{false};
    // The interrupt callback never touches the port; it only raises the flag the measuring loop
    // checks.
    InterruptWatch watch([&stop] { stop = true; }, [] { std::fputs("\n", stderr); });

    SerialPort port;
    if (const std::string problem = OpenPort(table, port, options.port, path); !problem.empty()) {
        std::fprintf(stderr, "%s\n%s\n%s\n", kTitleError, kTextPortOpenFailed, problem.c_str());
        report.Ended("failed", problem, kExitError);
        return kExitError;
    }
    // The low-latency mode is read once after opening and passed to both the heading and the
    // verdict.
    const LowLatency lowLatency = port.LowLatencyMode();
    const std::vector<CheckSpeed> speeds = LineCheckSpeeds();
    report.Heading(path, speeds.size(), lowLatency);

    std::vector<SpeedFinding> findings;
    // A line silent even after the grace for a late answer stays silent: the other speeds do without it.
    int lateGraceMs = kLateGraceMs;
    for (const CheckSpeed& speed : speeds) {
        const SpeedMeasure m = MeasureSpeed(port, speed, options.rounds, lateGraceMs, [&stop] { return stop.load(); });
        // An interrupted speed is neither reported nor recorded as a finding.
        if (m.interrupted) break;
        report.Speed(m);
        // A speed with no measured byte time is recorded with a median of 0.
        findings.push_back({speed.baud, m.result, MedianMs(m.byteMs).value_or(0), m.lateMs});
        // Once any speed gives no echo, every later speed waits with no grace: the first speeds
        // get kLateGraceMs, and each speed after the first silent one gets 0.
        if (m.result == EchoResult::NoEcho) lateGraceMs = 0;
        if (m.result == EchoResult::Gone) break;  // nothing more can be learned from a device that is not there
    }
    (void)port.Close();  // the line settings it had go back with it; the findings stand either way

    // The interrupt is checked after closing, so the port is released before the canceled report.
    // Any findings gathered so far are dropped.
    if (stop) {
        std::fprintf(stderr, "%s\n", kInterruptedText);
        report.Ended("canceled", kInterruptedText, kExitCanceled);
        return kExitCanceled;
    }
    const LineVerdict verdict = JudgeLine(findings, lowLatency);
    // Only a good verdict gives exit 0. Every other kind, including a device that went away, exits
    // with the error status.
    const int status = verdict.kind == VerdictKind::Good ? kExitCompleted : kExitError;
    if (verdict.kind == VerdictKind::Gone) std::fprintf(stderr, "Cannot use %s: the device went away.\n", path.c_str());
    report.Verdict(verdict, lowLatency, status);
    return status;
}

}  // namespace qr5820
