#pragma once
// One pass over the local history's outbox: what waits goes to the server, batch after batch, and is marked
// sent once the server has it. The sender's thread and `qr5820 history sync` both send this way.

#include "history/history_store.h"
#include "history/server/server_connection.h"

#include <set>
#include <string>
#include <vector>

namespace qr5820 {

struct RefusedRecord {
    std::string id;
    ServerProblem problem;
};

struct OutboxPass {
    int sent = 0;                        // records the server acknowledged (a state it had already counts)
    std::vector<RefusedRecord> refused;  // records the server would not take; they stay waiting
};

// "history server ...: the server refused the records: ... (record ID, kept in the local history)"
std::string RefusedRecordText(const RefusedRecord& refused, const std::string& where);

// Until nothing waits but the records in `skip`. A record the server refuses for its own values is added to
// `skip` and to pass.refused, and the others go on; any other failure ends the pass (false, `problem`).
bool SendWaitingRecords(ServerConnection& connection, HistoryStore& store, std::set<std::string>& skip,
                        OutboxPass& pass, ServerProblem& problem);

}  // namespace qr5820
