/*
 * Registers the `write` subcommand and runs it for one port or several. The run goes in a fixed
 * order: usage checks, event output and question policy, the firmware state all radios share, the
 * trace file, the check on other users' programs, one WriteSession per port with its history
 * record, and only then the radios. Every session gets a copy of the same prepared UpdaterState
 * and reports through one WriteEvents object, which is therefore used from several threads. One
 * port runs on the calling thread and several run one thread each, joined before the summary; an
 * InterruptWatch passes every interrupt to each session.
 */
#include "cli/write/write_command.h"

#include "cli/common/exit_status.h"
#include "cli/common/firmware_choice.h"
#include "cli/common/other_users_check.h"
#include "cli/common/interrupt_rule.h"
#include "cli/common/port_arguments.h"
#include "cli/common/protocol_trace.h"
#include "cli/common/session_records.h"
#include "cli/common/shared_options.h"
#include "cli/terminal/input_wait.h"
#include "cli/terminal/interrupt_watch.h"
#include "cli/write/json_events.h"
#include "cli/write/session_front_end.h"
#include "cli/write/text_events.h"
#include "cli/write/write_session.h"
#include "platform/port_status.h"
#include "image/signature.h"
#include "update/image_state.h"
#include "update/messages.h"
#include "update/port_sharing.h"

#include <CLI/CLI.hpp>

#include <cstdio>
#include <memory>
#include <optional>
#include <thread>
#include <unistd.h>

namespace qr5820 {
namespace {

// The trace is opened with truncation: it must never be the firmware it writes or a radio's line.
std::string CheckTracePath(const WriteCommandOptions& options, PortTable& table) {
    // When the embedded firmware is used, options.file is empty and only the ports are compared
    // with the trace.
    if (!options.file.empty() && SameDevice(options.trace, options.file))
        return "the trace file " + options.trace + " is the firmware file " + options.file +
               "; give the trace another name";
    // A port given as a number is turned into its device path through the table; an empty path,
    // from a number the table cannot name, is not compared.
    for (const auto& port : options.ports) {
        const std::string path = PortArgumentPath(table, port);
        if (!path.empty() && SameDevice(options.trace, path))
            return "the trace file " + options.trace + " is the port " + port + "; give the trace a file name";
    }
    return {};
}

// --yes overrides everything; without it, only a terminal on stdin gets real questions, and a pipe
// or script gets Cancel for each one.
QuestionPolicy PolicyFor(const WriteCommandOptions& options) {
    if (options.yes) return QuestionPolicy::AnswerOk;
    return isatty(STDIN_FILENO) ? QuestionPolicy::Ask : QuestionPolicy::AnswerCancel;
}

// Questions are asked where the person looks: on standard error when it is a terminal, else on the
// controlling terminal; the question's text goes there too when the events go to a file, a pipe or JSON.
using TerminalFile = std::unique_ptr<std::FILE, int (*)(std::FILE*)>;

// asking: a question will be asked at the terminal whatever --yes says.
QuestionTerminal AskingTerminal(const WriteCommandOptions& options, TerminalFile& owned, bool asking) {
    // The default prompt is stderr; the third field is set when the question's text must also
    // reach the prompt because stdout carries JSON or is not a terminal.
    QuestionTerminal terminal{stdin, stderr, options.json || !isatty(STDOUT_FILENO)};
    // No terminal device is opened when nothing will be asked or when stderr already is a
    // terminal.
    if (!asking || isatty(STDERR_FILENO)) return terminal;
    // owned keeps the opened terminal open while the returned value points at it; if opening
    // fails, the prompt stays on stderr.
    owned.reset(OpenTerminalForQuestions());
    if (owned) terminal.prompt = owned.get();
    return terminal;
}

// --json takes precedence; the text form draws live bars only when stderr is a terminal and prints
// plain lines otherwise.
std::unique_ptr<WriteEvents> MakeEvents(const WriteCommandOptions& options) {
    if (options.json) return std::make_unique<JsonEvents>(stdout);
    const ProgressStyle progress = isatty(STDERR_FILENO) ? ProgressStyle::Live : ProgressStyle::Lines;
    return std::make_unique<TextEvents>(stdout, stderr, progress, options.ports);
}

// Fills the state every radio starts from: settings, versions, checksum and block lists. Shows the
// specified box and a detail line and returns false when the firmware cannot be written.
bool PrepareState(UpdaterState& state, FirmwareImage& image, std::span<const uint8_t> embeddedFirmware,
                  const WriteCommandOptions& options, FrontEnd& ui, WriteEvents& events) {
    state.bootCheck = options.boot ? 1 : 0;
    // Any value other than "normal" selects the high speed.
    state.speedChoice = options.speed == "normal" ? kSpeedChoiceNormal : kSpeedChoiceHigh;
    if (state.bootCheck) ui.ShowMessageBox(kTextBootCheckEnabled, kTitleUpdater, BoxIcon::Information, BoxButtons::Ok);
    // An empty string means the firmware is ready; anything else names the problem, shown as a
    // detail line with no port.
    const std::string problem = PrepareFirmware(state, image, embeddedFirmware,
                                                FirmwareChoice{options.file, options.normalCode, options.highCode}, ui);
    if (!problem.empty()) events.Detail("", problem);
    return problem.empty();
}

// Programs of other users may hold a port unseen: the person at the terminal decides, a script is refused
// unless it said go. Returns the exit status when the write must not start.
std::optional<int> CheckOtherUsersFirst(const WriteCommandOptions& options, PortTable& table, WriteEvents& events) {
    // Complete() means every holder of the given ports could be checked, so there is nothing to
    // decide.
    const OtherUsersCheck check = CheckOtherUsers(table, options.ports);
    if (check.Complete()) return std::nullopt;
    if (options.uncheckedHoldersOk) {
        events.Notice("", std::string(kTitleUncheckedHolders) + "\n" + check.text + "\nGoing on: " +
                              kUncheckedHoldersOkOption + " was given.");
        return std::nullopt;
    }
    // With no terminal on stdin nobody can answer, so the warning is shown and the write refused
    // with the error status.
    if (!isatty(STDIN_FILENO)) {
        events.Box("", kTitleUncheckedHolders, check.text, BoxIcon::Warning);
        events.Detail("", check.RefusalDetail("Not written"));
        return kExitError;
    }
    // No WriteSession exists yet, so a front end with no port and the Ask policy is made here; its
    // stop check never asks to stop.
    TerminalFile owned(nullptr, std::fclose);
    SessionFrontEnd asking("", QuestionPolicy::Ask, events, AskingTerminal(options, owned, true), [] { return false; });
    // Only OK lets the write go on; any other answer ends with the canceled status before a port
    // is opened.
    if (asking.ShowMessageBox(check.text, kTitleUncheckedHolders, BoxIcon::Warning, BoxButtons::OkCancel) ==
        BoxAnswer::Ok)
        return std::nullopt;
    events.Detail("", "Not written: canceled before any port was opened.");
    return kExitCanceled;
}

}  // namespace

CLI::App* AddWriteCommand(CLI::App& app, WriteCommandOptions& options, PortTable& table) {
    CLI::App* write = app.add_subcommand("write", "Write the firmware into the radio on a port, or on several at once");
    AddPortOption(*write, options.ports,
                  "Device path (e.g. /dev/ttyUSB0) or port number (see `qr5820 ports`); repeat it to write several "
                  "radios at once",
                  table);
    write->add_option("--speed", options.speed, "Transfer speed: high or normal (default high)")
        ->type_name("high|normal")
        ->transform(OneWordOf({"high", "normal"}));
    write->add_flag("--boot", options.boot, "Check the radio's boot version and rewrite the boot program if it differs");
    AddFileOption(*write, options.file, "S-record file to write in place of the embedded firmware");
    write->add_option("--normal-code", options.normalCode, "Speed code behind \"Normal\" (1-7, default 4 = 115200)")
        ->type_name("N")
        ->check(WholeNumberIn(1, 7, "a speed code"));
    write->add_option("--high-code", options.highCode, "Speed code behind \"High\" (1-7, default 5 = 230400)")
        ->type_name("N")
        ->check(WholeNumberIn(1, 7, "a speed code"));
    AddEntrySpeedOption(*write, options.entrySpeed);
    // RunWriteCommand refuses several ports when this flag is missing.
    write->add_flag("-y,--yes", options.yes,
                    "Answer OK to every question (without it and without a terminal: Cancel); needed with several ports");
    AddUncheckedHoldersOkOption(*write, options.uncheckedHoldersOk);
    AddJsonFlag(*write, options.json, "JSON Lines on stdout, one object per event");
    // An empty name is refused here, so a non-empty options.trace later means the option was
    // given.
    write->add_option("--trace", options.trace, "Write a protocol trace to FILE as the write goes")
        ->type_name("FILE")
        ->check(CLI::Validator(CheckNotEmpty, ""));
    AddHistoryOptions(*write, options.history, /*recording=*/true);
    write->footer(
        "Exit status: 0 after \"Writing completed.\" (on every port), 1 after an error message, 2 for bad usage "
        "or a history record that cannot be created, "
        "3 when canceled (a question answered Cancel, or an interrupt before the radio's flash was touched).\n"
        "Each radio's attempt is recorded in the history (see `qr5820 history`); a history that cannot be written "
        "stops the write before anything is sent (status 2).\n"
        "An interrupt (Ctrl-C) before the first erase cancels; while the flash is written it only warns, and a "
        "second one within 3 s abandons the write after the block in flight.");
    return write;
}

int RunWriteCommand(FirmwareImage& image, std::span<const uint8_t> embeddedFirmware,
                    const WriteCommandOptions& options, PortTable& table) {
    // Caught before any output object, terminal or file is made, so the run ends with nothing but
    // this line.
    if (options.ports.size() > 1 && !options.yes) {
        std::fprintf(stderr, "qr5820 write: several ports need --yes (the questions cannot be asked for each radio)\n");
        return kExitUsage;
    }
    // An empty string means no two arguments name the same port.
    if (const std::string twice = CheckPortsDistinct(table, options.ports); !twice.empty()) {
        std::fprintf(stderr, "qr5820 write: %s\n", twice.c_str());
        return kExitUsage;
    }
    // Created before the firmware is prepared so that preparation messages go through the same
    // output as the write.
    const std::unique_ptr<WriteEvents> events = MakeEvents(options);
    const QuestionPolicy policy = PolicyFor(options);
    TerminalFile ownedTerminal(nullptr, std::fclose);
    // A terminal is opened for questions only when the policy really asks.
    const QuestionTerminal terminal = AskingTerminal(options, ownedTerminal, policy == QuestionPolicy::Ask);

    UpdaterState prepared;
    SessionFrontEnd setupUi("", policy, *events, terminal, [] { return false; });
    // A firmware that cannot be prepared stops the run before the trace file is truncated or any
    // port opened.
    if (!PrepareState(prepared, image, embeddedFirmware, options, setupUi, *events)) return kExitError;

    // Only now, with the firmware read and the arguments checked, may the trace file be emptied.
    std::unique_ptr<TraceFile> trace;
    if (!options.trace.empty()) {
        std::string problem = CheckTracePath(options, table);
        // TraceFile::Open runs only when the path check passed, and on failure fills problem with
        // its reason.
        if (problem.empty() && !(trace = TraceFile::Open(options.trace, problem)))
            problem = "cannot write the trace file " + options.trace + ": " + problem;
        if (!problem.empty()) {
            std::fprintf(stderr, "qr5820 write: %s\n", problem.c_str());
            return kExitUsage;
        }
    }

    // Done after the trace is open and before any session or history record exists.
    if (const std::optional<int> refused = CheckOtherUsersFirst(options, table, *events)) return *refused;

    std::vector<std::unique_ptr<WriteSession>> sessions;
    for (const auto& port : options.ports)
        sessions.push_back(std::make_unique<WriteSession>(SessionSettings{port, options.entrySpeed, policy, terminal},
                                                          prepared, *events, trace.get(), table));
    // Every record is on disk before any radio is touched.
    std::string historyError;
    // One record per session is written here; an error stops the run with the usage status before
    // anything is sent.
    const std::unique_ptr<HistoryLog> history =
        StartRecords(options.history, RecordKind::Write, {prepared, options.file, embeddedFirmware},
                     SessionsOf(sessions), historyError);
    if (!historyError.empty()) {
        std::fprintf(stderr, "qr5820 write: %s\n", historyError.c_str());
        return kExitUsage;
    }
    // Start is told once per port; the text output prints the title and checksum only for the
    // first call.
    for (const auto& session : sessions)
        events->Start(WriteStart{session->port(), session->device(), WindowTitle(prepared, /*imageValid=*/true),
                                 VersionText(prepared.mainVersion), ChecksumText(prepared.mainChecksum),
                                 prepared.speedChoice == kSpeedChoiceNormal ? prepared.normalSpeedCode
                                                                            : prepared.highSpeedCode});

    // One thread hears every interrupt and applies the rule to each Write.
    InterruptWatch watch([&] {
        // With several radios being written, the flash warning is printed once per interrupt, not
        // once per session.
        bool warned = false;
        for (const auto& session : sessions) {
            const InterruptEffect effect = session->Interrupt();
            if (effect == InterruptEffect::Warn && !warned) {
                events->Notice("", kFlashBeingWrittenText);
                warned = true;
            }
            // An abandoned write is named by its port, since each session decides on its own.
            if (effect == InterruptEffect::Abandon)
                events->Notice(session->port(), "Abandoning the write after the block in flight.");
        }
    }, [&] { events->EndTypedLine(); });

    // Sized up front so that each thread writes only its own index and no two threads touch the
    // same element.
    std::vector<WriteResult> results(sessions.size());
    if (sessions.size() == 1) {
        results[0] = sessions[0]->Run();
    } else {
        std::vector<std::thread> threads;
        for (size_t i = 0; i < sessions.size(); ++i)
            threads.emplace_back([&, i] { results[i] = sessions[i]->Run(); });
        for (auto& thread : threads) thread.join();
    }
    // Called only after every thread has been joined; the text output prints its table only for
    // several ports.
    events->Summary(results);
    std::vector<int> statuses;
    for (const auto& result : results) statuses.push_back(result.exitStatus);
    // The statuses of all ports are merged into the single exit status.
    return CombinedExitStatus(statuses);
}

}  // namespace qr5820
