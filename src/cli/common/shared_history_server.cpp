/*
 * Connects the history commands to a PostgreSQL server. The server's connection string is chosen
 * from the option's value through ChooseHistoryServer. The sync then goes to SyncNow and the
 * reading to QueryServer. Both public functions stop before any server call when no server is
 * named, and tell the person the three places where one can be given.
 */
#include "cli/common/shared_history.h"

#include "history/server/server_reader.h"
#include "history/server/server_settings.h"
#include "history/server/server_sync.h"

namespace qr5820 {
namespace {

// The connection string the settings name; empty with no error when none does.
bool ChosenServer(const std::string& option, std::string& conninfo, std::string& error) {
    // A failed choice passes its own error up unchanged. A successful choice with an empty
    // connection string is no error here, so each caller decides what a missing server means.
    ServerChoice choice;
    if (!ChooseHistoryServer(option, choice, error)) return false;
    conninfo = choice.conninfo;
    return true;
}

}  // namespace

void AddHistoryServerOption(CLI::App& command, std::string& conninfo) {
    command.add_option("--history-server", conninfo,
                       "PostgreSQL connection string of the shared history (default: $QR5820_HISTORY_SERVER, else "
                       "the server line of ~/.config/qr5820/history.conf)");
}

int SyncSharedHistory(HistoryStore& store, const std::string& option, std::string& error) {
    std::string conninfo;
    if (!ChosenServer(option, conninfo, error)) return -1;
    // With no server named, the sync fails with -1 rather than returning 0 sent, so a caller
    // cannot take it for an empty file with nothing waiting.
    if (conninfo.empty()) {
        error = "no history server is named: give --history-server CONNINFO, $QR5820_HISTORY_SERVER or a "
                "server line in " + HistoryConfigPath();
        return -1;
    }
    return SyncNow(store, conninfo, error);
}

bool ReadSharedHistory(const std::string& option, const HistoryFilter& filter, std::vector<HistoryRecord>& records,
                       std::string& error) {
    std::string conninfo;
    if (!ChosenServer(option, conninfo, error)) return false;
    // The same refusal as the sync: `records` is left as the caller gave it and no query is made.
    if (conninfo.empty()) {
        error = "no history server is named: give --history-server CONNINFO, $QR5820_HISTORY_SERVER or a "
                "server line in " + HistoryConfigPath();
        return false;
    }
    return QueryServer(conninfo, filter, records, error);
}

}  // namespace qr5820
