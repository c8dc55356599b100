#pragma once
// One write transaction around a piece of work: BEGIN IMMEDIATE takes the write lock at once (waiting up to
// the busy timeout), so two connections never deadlock upgrading a read to a write.

#include "history/history_problem.h"
#include "history/sqlite_handles.h"

namespace qr5820 {

// Runs work() (which fills `problem` when it returns false) and commits, or rolls everything back.
template <typename Work>
bool InWriteTransaction(sqlite3* db, HistoryProblem& problem, Work&& work) {
    if (const int begun = Execute(db, "BEGIN IMMEDIATE"); begun != SQLITE_OK) return SqliteFailed(db, begun, problem);
    if (!work()) {
        Execute(db, "ROLLBACK");
        return false;
    }
    if (const int committed = Execute(db, "COMMIT"); committed != SQLITE_OK) {
        SqliteFailed(db, committed, problem);
        Execute(db, "ROLLBACK");
        return false;
    }
    return true;
}

}  // namespace qr5820
