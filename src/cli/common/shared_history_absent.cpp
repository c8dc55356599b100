// A build without the shared history's server (the Windows programs keep their history on the machine).
#include "cli/common/shared_history.h"

namespace qr5820 {
namespace {

constexpr const char* kNoServer = "this build of qr5820 does not share its history with a server";

}  // namespace

void AddHistoryServerOption(CLI::App& command, std::string& conninfo) {
    command.add_option("--history-server", conninfo, "Not in this build: it keeps its history on this machine");
}

int SyncSharedHistory(HistoryStore&, const std::string&, std::string& error) {
    error = kNoServer;
    return -1;
}

bool ReadSharedHistory(const std::string&, const HistoryFilter&, std::vector<HistoryRecord>&, std::string& error) {
    error = kNoServer;
    return false;
}

}  // namespace qr5820
