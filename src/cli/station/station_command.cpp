/*
 * Defines the station subcommand's options and runs it: it checks how the options combine,
 * prepares the firmware once, opens the history, chooses how events are shown, and builds the
 * shared slot context and the station. The interrupt watch is installed before any thread starts.
 * An interrupt that arrives before the station exists is kept by InterruptTarget and passed on
 * when Set is called. Setup failures return a usage or error status; otherwise the status is what
 * Run returns.
 */
#include "cli/station/station_command.h"

#include "cli/common/exit_status.h"
#include "cli/common/firmware_choice.h"
#include "cli/common/other_users_check.h"
#include "cli/common/port_arguments.h"
#include "cli/common/session_records.h"
#include "cli/common/shared_options.h"
#include "cli/station/live_table.h"
#include "cli/station/plain_lines.h"
#include "cli/station/sleeping_clock.h"
#include "cli/station/station.h"
#include "cli/station/station_json.h"
#include "cli/terminal/interrupt_watch.h"
#include "cli/terminal/terminal_width.h"
#include "update/messages.h"

#include <CLI/CLI.hpp>

#include <cstdio>
#include <memory>
#include <mutex>
#include <optional>
#include <unistd.h>

namespace qr5820 {
namespace {

constexpr const char* kCommand = "qr5820 station";
#ifdef _WIN32
// An empty folder makes the watch cover every serial port, as the Windows help says.
constexpr const char* kDefaultFolder = "";
#else
constexpr const char* kDefaultFolder = "/dev/serial/by-path";
#endif

// Boxes of the firmware's preparation, before any slot exists: on standard error, as the title and text.
class SetupBoxes final : public FrontEnd {
public:
    // Every box is printed and answered Ok, question or not; no slot exists yet to ask.
    BoxAnswer ShowMessageBox(const std::string& text, const std::string& title, BoxIcon, BoxButtons) override {
        std::fprintf(stderr, "%s\n%s\n", title.c_str(), text.c_str());
        return BoxAnswer::Ok;
    }
    void SetProgressRange(int) override {}
    void SetProgressPosition(int) override {}
    void LockControls(bool) override {}
    void UnlockControls(bool) override {}
};

// Where the interrupts go: the station once it exists. One that comes before is kept for it.
class InterruptTarget {
public:
    // Several interrupts before the station is set collapse into one remembered interrupt.
    void Interrupt() {
        std::lock_guard lock(mutex_);
        if (station_) station_->Interrupt();
        else early_ = true;
    }
    void Set(Station* station) {
        std::lock_guard lock(mutex_);
        station_ = station;
        // The kept interrupt is passed on once; Set(nullptr) after Run makes later interrupts only
        // be kept.
        if (station_ && early_) station_->Interrupt();
        early_ = false;
    }

private:
    std::mutex mutex_;
    Station* station_ = nullptr;
    bool early_ = false;
};

std::string CheckUsbId(const std::string& text) {
    // An empty string means the text parsed as a USB id.
    return ParseUsbId(text) ? std::string() : "an adapter is named by its USB ids, VID:PID in hex (0403:6001)";
}

// Why the command line cannot run (empty when it can).
std::string CheckOptions(const StationCommandOptions& options, PortTable& table) {
    // Exactly one way of getting slots: both --watch and --port, or neither, is a usage error.
    if (options.watch == !options.ports.empty()) return "give either --watch or --port (one or more)";
    if (!options.only.empty() && !options.watch) return "--only chooses among the devices of --watch";
    if (options.includePresent && !options.watch) return "--include-present is for the devices of --watch";
    return CheckPortsDistinct(table, options.ports);
}

std::unique_ptr<StationEvents> MakeEvents(const StationCommandOptions& options) {
    // JSON wins; without it, a terminal gets the redrawn table and a pipe or file gets plain
    // lines.
    if (options.json) return std::make_unique<StationJson>(stdout);
    if (isatty(STDOUT_FILENO)) return std::make_unique<LiveTable>(stdout, TerminalColumns, TerminalRows);
    return std::make_unique<PlainLines>(stdout);
}

}  // namespace

CLI::App* AddStationCommand(CLI::App& app, StationCommandOptions& options, PortTable& table) {
    CLI::App* station = app.add_subcommand(
        "station", "Write every radio that arrives in an armed slot of a bench, each slot on its own");
    station
        ->add_option_function<std::string>(
            "--watch",
            [&options](const std::string& folder) {
                options.watch = true;
                options.folder = folder.empty() ? kDefaultFolder : folder;
            },
            "Every serial device in this folder is a slot (default /dev/serial/by-path: a slot is a USB "
            "socket); on Windows every serial port")
        ->expected(0, 1)
        ->default_str(kDefaultFolder)
        ->type_name("[DIR]");
    AddPortOption(*station, options.ports,
                  "A fixed slot whose adapter stays plugged in: a device path or a port number; repeatable",
                  table)
        ->required(false);
    station->add_flag("--include-present", options.includePresent,
                      "Also write the radios whose devices were there when the station started");
    // One id per --only; more ids repeat the option.
    station->add_option("--only", options.only, "Use only adapters with these USB ids (VID:PID, repeatable)")
        ->allow_extra_args(false)
        ->check(CLI::Validator(CheckUsbId, "VID:PID"));
    AddUncheckedHoldersOkOption(*station, options.uncheckedHoldersOk);
    station->add_flag("--rewrite-same", options.rewriteSame, "Also write radios that hold the same version");
    station->add_flag("--downgrade", options.downgrade, "Also write radios that hold a later version");
    station->add_flag("--type-change", options.typeChange, "Also write radios of another firmware type");
    station->add_flag("--boot", options.boot,
                      "Check each radio's boot version and rewrite the boot program if it differs");
    AddFileOption(*station, options.file, "S-record file to write in place of the embedded firmware");
    station->add_option("--speed", options.speed, "Transfer speed: high or normal (default high)")
        ->type_name("high|normal")
        ->transform(OneWordOf({"high", "normal"}));
    // Both speed codes must be whole numbers from 1 to 7.
    station->add_option("--normal-code", options.normalCode, "Speed code behind \"Normal\" (1-7, default 4)")
        ->type_name("N")
        ->check(WholeNumberIn(1, 7, "a speed code"));
    station->add_option("--high-code", options.highCode, "Speed code behind \"High\" (1-7, default 5)")
        ->type_name("N")
        ->check(WholeNumberIn(1, 7, "a speed code"));
    AddEntrySpeedOption(*station, options.entrySpeed);
    AddHistoryOptions(*station, options.history, /*recording=*/true);
    AddJsonFlag(*station, options.json, "JSON Lines on stdout, one object per event with its slot; control lines on stdin");
    station->footer(
        "Nothing is written that was not armed: devices there at the start are left alone, a disarmed slot is "
        "sent nothing. Each arrival is written at most once; a slot then waits until its radio leaves.\n"
        "Keys (on a terminal): a slot's key arms or disarms it. With --json, lines on stdin such as "
        "{\"control\":\"disarm\",\"slot\":\"port1\"} (arm, disarm, stop).\n"
        "The first interrupt (Ctrl-C, SIGTERM, SIGHUP) stops arming and lets running writes finish; a later one "
        "follows the write command's rule.\n"
        "Every radio a slot found is recorded in the history (see `qr5820 history`); a history that cannot be kept "
        "stops the station before it starts.\n"
        "Exit status: 0, or 1 when a write failed or was abandoned; 2 for bad usage or a history that cannot be "
        "kept.");
    return station;
}

int RunStationCommand(FirmwareImage& image, std::span<const uint8_t> embeddedFirmware,
                      const StationCommandOptions& options, PortTable& table) {
    if (const std::string problem = CheckOptions(options, table); !problem.empty()) {
        std::fprintf(stderr, "%s: %s\n", kCommand, problem.c_str());
        return kExitUsage;
    }
    std::vector<UsbId> only;
    // Each id passed the CheckUsbId validator, so parsing it again yields a value.
    for (const std::string& id : options.only) only.push_back(*ParseUsbId(id));

    UpdaterState prepared;
    prepared.bootCheck = options.boot ? 1 : 0;
    prepared.speedChoice = options.speed == "normal" ? kSpeedChoiceNormal : kSpeedChoiceHigh;
    SetupBoxes setup;
    const FirmwareChoice choice{options.file, options.normalCode, options.highCode};
    // A firmware that cannot be prepared is an error, not bad usage, and ends the command before
    // any slot exists.
    const std::string problem = PrepareFirmware(prepared, image, embeddedFirmware, choice, setup);
    if (!problem.empty()) {
        std::fprintf(stderr, "%s\n", problem.c_str());
        return kExitError;
    }

    // Every attempt at a radio is recorded; a station whose history cannot be kept does not start.
    std::string historyError;
    const std::unique_ptr<HistoryLog> history = OpenHistoryLog(options.history, historyError);
    // A history that cannot be kept is reported as usage, status 2, as the footer says.
    if (!historyError.empty()) {
        std::fprintf(stderr, "%s: %s\n", kCommand, historyError.c_str());
        return kExitUsage;
    }
    std::optional<AttemptRecording> recording;
    // Without a history log and without an error, recording stays empty and attempts are recorded
    // nowhere.
    if (history) {
        AttemptRunner runner = CommandLineRunner(options.history);
        runner.frontEnd = "station";
        recording.emplace(AttemptRecording{
            *history, MakeRecordTemplate(runner, RecordKind::Write, {prepared, options.file, embeddedFirmware})});
    }

    // Before any thread starts: the threads started later leave the signals to the watch's own.
    InterruptTarget target;
    InterruptWatch interrupts([&target] { target.Interrupt(); });

    const std::unique_ptr<StationEvents> events = MakeEvents(options);
    StationTally tally;
    // Waits of the slots sleep in 1 ms steps over the system clock instead of spinning.
    SleepingClock clock(SystemClock());
    const WritePolicy policy{options.rewriteSame, options.downgrade, options.typeChange, options.boot};
    const SlotContext context{prepared,    policy, options.includePresent, options.entrySpeed,
                              options.uncheckedHoldersOk, *events, tally, table, clock,
                              recording ? &*recording : nullptr, {}};
    Station station(context);
    if (options.boot) events->Notice(kTextBootCheckEnabled);
    if (options.watch) {
        std::string error;
        // On failure the command returns before controls are taken; the station's destructor ends
        // what was started.
        if (!station.Watch(options.folder, only, error)) {
            std::fprintf(stderr, "%s: cannot watch %s: %s\n", kCommand, options.folder.c_str(), error.c_str());
            return kExitError;
        }
    } else {
        station.AddFixedPorts(options.ports);
    }
    station.TakeControls(stdin, options.json);
    // Set after setup, so an interrupt during setup reaches the station now.
    target.Set(&station);
    const int status = station.Run();
    // Cleared before the station is destroyed, so a late signal never reaches it.
    target.Set(nullptr);
    return status;
}

}  // namespace qr5820
