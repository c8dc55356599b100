/*
 * Maps SQLite result codes onto HistoryError and fills a HistoryProblem with matching cause text.
 */
#include "history/history_problem.h"

namespace qr5820 {

HistoryError ErrorForSqliteCode(int code) {
    // Masking with 0xFF keeps the primary code, so an extended code such as
    // SQLITE_IOERR_SHORT_READ is classed as its base.
    switch (code & 0xFF) {
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
            return HistoryError::Locked;
        case SQLITE_NOTADB:
        case SQLITE_CORRUPT:
        case SQLITE_FORMAT:
        case SQLITE_SCHEMA:
        case SQLITE_ERROR:  // "no such table": a file of ours would have it
            return HistoryError::NotAHistory;
        case SQLITE_CANTOPEN:
        case SQLITE_PERM:
        case SQLITE_AUTH:
            return HistoryError::CannotOpen;
        default:
            return HistoryError::WriteFailed;
    }
}

bool SqliteFailed(sqlite3* db, int code, HistoryProblem& problem) {
    problem.error = ErrorForSqliteCode(code);
    // Without a connection there is no last message, so SQLite's generic text for the code is
    // used.
    problem.cause = db ? sqlite3_errmsg(db) : sqlite3_errstr(code);
    return false;
}

std::string NewerSchemaCause(int64_t fileVersion, int64_t knownVersion) {
    return "schema " + std::to_string(fileVersion) + "; this one knows " + std::to_string(knownVersion);
}

}  // namespace qr5820
