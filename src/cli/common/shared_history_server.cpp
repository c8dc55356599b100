#include "cli/common/shared_history.h"

#include "history/server/server_reader.h"
#include "history/server/server_sender.h"
#include "history/server/server_settings.h"
#include "history/server/server_sync.h"

#include <chrono>
#include <cstdio>

namespace qr5820 {
namespace {

// At the end, a server that answers gets this long for the last updates; one that does not is not waited for.
constexpr std::chrono::seconds kLastSendingTime{2};

class ServerOutbox : public HistoryOutbox {
public:
    ServerOutbox(HistoryStore& store, const std::string& conninfo)
        : sender_(store, conninfo, [](const std::string& text) { std::fprintf(stderr, "qr5820: %s\n", text.c_str()); }) {}

    void Written() override { sender_.Notify(); }
    void Finish() override {
        const bool reachable = sender_.status().failedInRow == 0;
        sender_.Stop(ServerClock::now() + (reachable ? kLastSendingTime : std::chrono::seconds(0)));
    }

private:
    ServerSender sender_;
};

// The connection string the settings name; empty with no error when none does.
bool ChosenServer(const std::string& option, std::string& conninfo, std::string& error) {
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

bool ShareHistory(HistoryLog& log, const std::string& option, std::string& error) {
    std::string conninfo;
    if (!ChosenServer(option, conninfo, error)) return false;
    if (!conninfo.empty()) log.SetOutbox(std::make_unique<ServerOutbox>(log.store(), conninfo));
    return true;
}

int SyncSharedHistory(HistoryStore& store, const std::string& option, std::string& error) {
    std::string conninfo;
    if (!ChosenServer(option, conninfo, error)) return -1;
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
    if (conninfo.empty()) {
        error = "no history server is named: give --history-server CONNINFO, $QR5820_HISTORY_SERVER or a "
                "server line in " + HistoryConfigPath();
        return false;
    }
    return QueryServer(conninfo, filter, records, error);
}

}  // namespace qr5820
