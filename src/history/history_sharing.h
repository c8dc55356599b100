#pragma once
// The shared history on a PostgreSQL server, for every front end that records: the sender behind a process's
// history file. The server is named by the front end's option (the command line's --history-server), else
// QR5820_HISTORY_SERVER, else a line of the config file. server/history_sharing.cpp does it; a build without
// the server (Windows) has history_sharing_absent.cpp.

#include "history/history_log.h"

#include <functional>
#include <string>

namespace qr5820 {

// Sends the records of `log` to the server the settings name, on a thread of its own, telling its problems
// to `tell` (once each, never a password); nothing when none is named. False with `error` when the settings
// cannot be read, or when an option names a server and this build has none.
bool ShareHistory(HistoryLog& log, const std::string& option, std::function<void(const std::string&)> tell,
                  std::string& error);

}  // namespace qr5820
