#pragma once
// The shared history on a PostgreSQL server, as the command line reads and sends it: `qr5820 history sync`
// and `qr5820 history --server` (the sender behind every history is history/history_sharing.h). The server is named by --history-server,
// QR5820_HISTORY_SERVER or a line of the config file. shared_history_server.cpp does it; a build without the
// server (Windows) has shared_history_absent.cpp, which says so.

#include "history/history_log.h"
#include "history/history_query.h"

#include <CLI/CLI.hpp>

#include <string>
#include <vector>

namespace qr5820 {

// --history-server CONNINFO.
void AddHistoryServerOption(CLI::App& command, std::string& conninfo);

// `qr5820 history sync`: what waits in the file goes now. The count sent, or -1 with `error`; `error` may also
// name records that the server would not take (they keep waiting).
int SyncSharedHistory(HistoryStore& store, const std::string& option, std::string& error);

// `qr5820 history --server`: the records of the shared history, newest first.
bool ReadSharedHistory(const std::string& option, const HistoryFilter& filter, std::vector<HistoryRecord>& records,
                       std::string& error);

}  // namespace qr5820
