#pragma once
// Records onto the server: one statement per batch, so a batch lands whole or not at all, and each record
// lands once however often it is sent (INSERT ... ON CONFLICT (id) DO UPDATE of a newer revision only).

#include "history/history_record.h"
#include "history/server/server_connection.h"

#include <vector>

namespace qr5820 {

// The most records in one statement (each takes one bound parameter per column).
constexpr int kRecordsPerStatement = 200;

bool UpsertRecords(ServerConnection& connection, const std::vector<HistoryRecord>& records, ServerProblem& problem);

// A problem that lies in one record's values rather than in the server or the connection: sent alone, the
// other records go.
bool IsRecordProblem(const ServerProblem& problem);

}  // namespace qr5820
