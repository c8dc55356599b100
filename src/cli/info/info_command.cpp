/*
 * Runs `qr5820 info`, which reads one or more radios in parallel and reports, per radio, what it
 * holds and what a write would do to it. The steps in RunInfoCommand run in a set order. Duplicate
 * ports are refused, the firmware a write would use is prepared once, and other users of the ports
 * are checked. Then one InfoSession per port is built and the history record is started. Only
 * after that are the interrupt watch installed and each session run on its own thread. All output
 * from those threads passes through one mutex.
 */
#include "cli/info/info_command.h"

#include "cli/common/exit_status.h"
#include "cli/common/firmware_choice.h"
#include "cli/common/other_users_check.h"
#include "cli/common/port_arguments.h"
#include "cli/common/session_records.h"
#include "cli/common/shared_options.h"
#include "cli/info/info_report.h"
#include "cli/info/info_session.h"
#include "cli/info/plain_front_end.h"
#include "cli/terminal/interrupt_watch.h"
#include "cli/terminal/typed_answer.h"
#include "update/port_sharing.h"

#include <CLI/CLI.hpp>

#include <cstdio>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <unistd.h>

namespace qr5820 {
namespace {

// Programs of other users may hold a port unseen, and would take the radio's answers: the person at the
// terminal decides, a script is refused unless it said go. Returns the exit status when nothing may be read.
std::optional<int> CheckOtherUsersFirst(const InfoCommandOptions& options, PortTable& table) {
    const OtherUsersCheck check = CheckOtherUsers(table, options.ports);
    if (check.Complete()) return std::nullopt;
    std::fprintf(stderr, "%s\n%s\n", kTitleUncheckedHolders, check.text.c_str());
    if (options.uncheckedHoldersOk) {
        std::fprintf(stderr, "Going on: %s was given.\n", kUncheckedHoldersOkOption);
        return std::nullopt;
    }
    // Only an interactive stdin is asked. With no terminal, ok stays empty and the run is refused.
    // An answer of yes goes on; anything else is refused.
    const bool terminal = isatty(STDIN_FILENO);
    const std::optional<bool> ok = terminal ? AskOkOrCancel(stdin, stderr, [] { return false; }) : std::nullopt;
    if (ok && *ok) return std::nullopt;
    InfoResult refused;
    // The refusal is marked canceled when a person said no and failed when a script gave no
    // go-ahead, with a matching exit status and detail.
    refused.outcome = terminal ? "canceled" : "failed";
    refused.exitStatus = terminal ? kExitCanceled : kExitError;
    refused.detail = terminal ? "Not read: canceled before any port was opened." : check.RefusalDetail("Not read");
    std::fprintf(stderr, "%s\n", refused.detail.c_str());
    // With --json each port gets its own result object, so a script still sees one line per radio
    // although none was opened.
    for (const std::string& port : options.ports) {
        refused.port = port;
        if (options.json) std::fputs(InfoJson(refused).c_str(), stdout);
    }
    return refused.exitStatus;
}

}  // namespace

CLI::App* AddInfoCommand(CLI::App& app, InfoCommandOptions& options, PortTable& table) {
    CLI::App* info = app.add_subcommand(
        "info", "Read what a radio holds and what a write would do to it, without touching it (no erase, no write)");
    AddPortOption(*info, options.ports,
                  "Device path (e.g. /dev/ttyUSB0) or port number (see `qr5820 ports`); repeat it to read several "
                  "radios at once",
                  table);
    AddFileOption(*info, options.file, "S-record file a write would use in place of the embedded firmware");
    info->add_flag("--boot", options.boot, "Also say whether a write with --boot would rewrite the boot program");
    AddEntrySpeedOption(*info, options.entrySpeed);
    AddUncheckedHoldersOkOption(*info, options.uncheckedHoldersOk);
    AddJsonFlag(*info, options.json, "One JSON object per radio on stdout");
    AddHistoryOptions(*info, options.history, /*recording=*/true);
    info->footer(
        "Exit status: 0 every radio read, 1 any radio not read, 2 for bad usage or a history record that cannot be "
        "created, 3 when interrupted.\n"
        "An interrupt (Ctrl-C) stops at once: the loader, if it answered, is told to end, and the port is put back.");
    return info;
}

int RunInfoCommand(FirmwareImage& image, std::span<const uint8_t> embeddedFirmware, const InfoCommandOptions& options,
                   PortTable& table) {
    if (const std::string twice = CheckPortsDistinct(table, options.ports); !twice.empty()) {
        std::fprintf(stderr, "qr5820 info: %s\n", twice.c_str());
        return kExitUsage;
    }
    UpdaterState firmware;
    // The --boot choice is stored in the shared firmware state, as 1 or 0, before that state is
    // prepared.
    firmware.bootCheck = options.boot ? 1 : 0;
    PlainFrontEnd boxes(stderr);  // an invalid file's box, as `write` prints it
    // A non-empty problem means the chosen firmware cannot be used. This is reported before other
    // users are checked or any port is opened.
    if (const std::string problem = PrepareFirmware(firmware, image, embeddedFirmware, {options.file}, boxes);
        !problem.empty()) {
        std::fprintf(stderr, "%s\n", problem.c_str());
        return kExitError;
    }

    if (const std::optional<int> refused = CheckOtherUsersFirst(options, table)) return *refused;

    std::mutex outputMutex;  // radios finish on their own threads; each report stays whole
    // Sessions call this from their own threads; the lock keeps each notice line whole.
    const auto notice = [&](const std::string& port, const std::string& text) {
        std::lock_guard lock(outputMutex);
        std::fprintf(stderr, "%s: %s\n", port.c_str(), text.c_str());
    };
    std::vector<std::unique_ptr<InfoSession>> sessions;
    for (const auto& port : options.ports)
        sessions.push_back(std::make_unique<InfoSession>(port, options.entrySpeed, firmware, options.boot, notice, table));

    std::string historyError;
    // The sessions are built first so the history record can include them. A record that cannot be
    // started ends the run with the usage status before any radio is read.
    const std::unique_ptr<HistoryLog> history = StartRecords(
        options.history, RecordKind::Info, {firmware, options.file, embeddedFirmware}, SessionsOf(sessions), historyError);
    if (!historyError.empty()) {
        std::fprintf(stderr, "qr5820 info: %s\n", historyError.c_str());
        return kExitUsage;
    }

    // Reading never touches the flash: every interrupt stops every radio at once.
    InterruptWatch watch(
        [&] {
            for (const auto& session : sessions) session->Interrupt();
        },
        [&] {
            std::lock_guard lock(outputMutex);
            std::fputs("\n", stderr);
        });

    // Each thread writes only its own slot of results, so the vector needs no lock; the mutex
    // guards the shared output streams.
    std::vector<InfoResult> results(sessions.size());
    const auto read = [&](size_t i) {
        results[i] = sessions[i]->Run();
        std::lock_guard lock(outputMutex);
        std::fputs((options.json ? InfoJson(results[i]) : InfoText(results[i])).c_str(), stdout);
        std::fflush(stdout);
    };
    std::vector<std::thread> threads;
    for (size_t i = 0; i < sessions.size(); ++i) threads.emplace_back(read, i);
    for (auto& thread : threads) thread.join();
    // The summary table is printed only when several radios were read in text mode. JSON output
    // stays one object per radio.
    if (sessions.size() > 1 && !options.json) std::fputs(InfoTable(results).c_str(), stdout);

    std::vector<int> statuses;
    for (const auto& result : results) statuses.push_back(result.exitStatus);
    return CombinedExitStatus(statuses);
}

}  // namespace qr5820
