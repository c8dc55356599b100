#pragma once
// The history options that `write`, `info` and `history` share, where the file is, and the opening of the
// process's history for a command that records its attempts.

#include "history/attempt_facts.h"
#include "history/history_log.h"

#include <CLI/CLI.hpp>

#include <memory>
#include <string>

namespace qr5820 {

struct HistoryOptions {
    std::string file;          // --history FILE
    bool none = false;         // --no-history
    std::string operatorName;  // --operator; empty: the login name
    std::string batch;         // --batch
    std::string server;        // --history-server
    std::string programVersion;  // not an option: this program's version, for the records
};

// --history and --history-server; `recording` adds --no-history, --operator and --batch.
void AddHistoryOptions(CLI::App& command, HistoryOptions& options, bool recording);

// The history file: --history, else QR5820_HISTORY, else the platform's place for it (empty when the system
// names no home).
std::string HistoryPath(const std::string& option);

// The history of a command that records (null with --no-history), its records sent on to the shared server
// when one is named. Null with `error` set when it cannot be used: the command must not start.
std::unique_ptr<HistoryLog> OpenHistoryLog(const HistoryOptions& options, std::string& error);

// This program as the records name it.
AttemptRunner CommandLineRunner(const HistoryOptions& options);

// A problem with the history that does not stop the command, on stderr.
void TellHistoryProblem(const HistoryProblem& problem);

}  // namespace qr5820
