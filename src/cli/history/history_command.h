#pragma once
// `qr5820 history`: the records of the attempts kept in the history file (or, with --server, on the shared
// server), newest first, as a table, CSV or JSON Lines, filtered by time, outcome, port, operator and batch;
// or summed up per day or per batch. `qr5820 history sync` sends what waits for the shared server.

#include "cli/common/history_options.h"

#include <string>

namespace CLI {
class App;
}

namespace qr5820 {

struct HistoryCommandOptions {
    HistoryOptions history;  // --history FILE, --history-server CONNINFO
    bool server = false;     // read the shared history
    std::string since;       // "2026-12-01", "today", "7d", "12h"
    std::string until;
    std::string outcome;     // "completed", "failed", ...
    std::string port;
    std::string operatorName;
    std::string batch;
    int limit = -1;          // -1: 20 in the table, all in CSV and JSON; 0: all
    bool csv = false;
    bool json = false;
    bool summary = false;
    std::string by = "day";  // with --summary: "day" or "batch"
};

struct HistoryCommand {
    CLI::App* show;
    CLI::App* sync;
};

HistoryCommand AddHistoryCommand(CLI::App& app, HistoryCommandOptions& options);

// 0 when shown, 1 when the history cannot be read.
int RunHistoryCommand(const HistoryCommandOptions& options);
// `qr5820 history sync`: 0 when everything waiting was sent, 1 otherwise.
int RunHistorySync(const HistoryCommandOptions& options);

}  // namespace qr5820
