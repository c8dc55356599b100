#pragma once
// SQLite's result codes in the history's own terms.

#include "history/history_store.h"

#include <sqlite3.h>
#include <string>

namespace qr5820 {

HistoryError ErrorForSqliteCode(int code);

// Fills `problem` from the code and SQLite's last words on the connection; always false, to return at once.
bool SqliteFailed(sqlite3* db, int code, HistoryProblem& problem);

// "schema 3; this one knows 1": the cause of HistoryError::Newer.
std::string NewerSchemaCause(int64_t fileVersion, int64_t knownVersion);

}  // namespace qr5820
