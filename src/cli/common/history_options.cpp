/*
 * Registers the history options on a CLI11 command and opens the history log that a recording
 * command writes to. OpenHistoryLog gets the path through HistoryPath, opens the log, sends its
 * later problems to stderr and links it to the shared server. Any failure sets `error` and returns
 * null, so the command does not start.
 */
#include "cli/common/history_options.h"

#include "cli/common/shared_history.h"
#include "cli/common/shared_options.h"
#include "history/history_sharing.h"

#include <cstdio>

namespace qr5820 {

void AddHistoryOptions(CLI::App& command, HistoryOptions& options, bool recording) {
    command.add_option("--history", options.file,
                       "History file (default: $QR5820_HISTORY, else $XDG_DATA_HOME/qr5820/history.sqlite)")
        ->check(CLI::Validator(CheckNotEmpty, "FILE"));
    AddHistoryServerOption(command, options.server);
    // Commands that only read the history get just --history and --history-server.
    if (!recording) return;
    command.add_flag("--no-history", options.none, "Keep no record of this command's attempts");
    command.add_option("--operator", options.operatorName, "Who does the work, as the records name it (default: the login name)");
    command.add_option("--batch", options.batch, "A label the records carry, e.g. a work order");
}

std::string HistoryPath(const std::string& option) { return option.empty() ? DefaultHistoryPath() : option; }

std::unique_ptr<HistoryLog> OpenHistoryLog(const HistoryOptions& options, std::string& error) {
    // --no-history returns null and leaves `error` untouched, unlike the failure paths below.
    if (options.none) return nullptr;
    const std::string path = HistoryPath(options.file);
    if (path.empty()) {
        error = "cannot find a place for the history file: the system names no home folder; give one with "
                "--history FILE or $QR5820_HISTORY, or use --no-history";
        return nullptr;
    }
    HistoryProblem problem;
    std::unique_ptr<HistoryLog> log = HistoryLog::Open(path, problem);
    if (!log) {
        error = HistoryProblemText(problem) + " (--no-history writes without a record)";
        return nullptr;
    }
    log->SetProblemSink([](const std::string& text) { std::fprintf(stderr, "qr5820: %s\n", text.c_str()); });
    // A failed link to the server also returns null, which destroys the log that was already
    // opened.
    if (!ShareHistory(*log, options.server, [](const std::string& text) { std::fprintf(stderr, "qr5820: %s\n", text.c_str()); },
                      error))
        return nullptr;
    return log;
}

AttemptRunner CommandLineRunner(const HistoryOptions& options) {
    return AttemptRunner{"qr5820", options.programVersion, "cli", options.operatorName, options.batch};
}

void TellHistoryProblem(const HistoryProblem& problem) {
    std::fprintf(stderr, "qr5820: %s\n", HistoryProblemText(problem).c_str());
}

}  // namespace qr5820
