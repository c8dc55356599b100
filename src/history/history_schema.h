#pragma once
// The history file's schema: its version, the steps that bring an older file forward, and the checks that tell
// our file from a newer one, another program's, or a damaged one, made on a read-only connection before any
// statement that could write.

#include "history/history_store.h"

#include <sqlite3.h>

namespace qr5820 {

// The schema this program writes; a file with a higher PRAGMA user_version is a newer program's.
int HistorySchemaVersion();

// On a read-only connection: the file's schema version (0: an empty file, ours to set up), or false with
// `problem` (NotAHistory, Newer, Locked, ...) when the file must not be used or written.
bool LookAtSchema(sqlite3* db, int& version, HistoryProblem& problem);

// On the read-write connection, in one write transaction: the steps from the file's version to ours (the
// version read again under the lock: another process may have done it meanwhile).
bool MigrateSchema(sqlite3* db, HistoryProblem& problem);

}  // namespace qr5820
