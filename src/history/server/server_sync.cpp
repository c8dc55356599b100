#include "history/server/server_sync.h"

#include "history/server/outbox_pass.h"

#include <set>

namespace qr5820 {

int SyncNow(HistoryStore& store, const std::string& conninfo, std::string& error) {
    ServerConnection connection(conninfo);
    std::set<std::string> skip;
    OutboxPass pass;
    ServerProblem problem;
    if (!SendWaitingRecords(connection, store, skip, pass, problem)) {
        error = ServerProblemText(problem, connection.where());
        if (pass.sent > 0) error += " (" + std::to_string(pass.sent) + " records were sent before)";
        return -1;
    }
    error.clear();
    for (const RefusedRecord& refused : pass.refused) {
        if (!error.empty()) error += "\n";
        error += RefusedRecordText(refused, connection.where());
    }
    return pass.sent;
}

}  // namespace qr5820
