/*
 * Opens the history file and carries out the store's reads and writes on it. Open runs in a fixed
 * order: it makes the folder and file owner-only, checks the header and schema on a read-only
 * connection, then opens the one read-write connection with durable commits and WAL, migrates an
 * older schema, and marks interrupted records. Every later method takes the store's guard, so all
 * threads share that connection one statement at a time. Revisions rise with each write and
 * sent_revision records what a server acknowledged, which together make the unsent outbox.
 */
#include "history/history_store.h"

#include "history/history_columns.h"
#include "history/history_file_header.h"
#include "history/history_problem.h"
#include "history/history_schema.h"
#include "history/history_store_impl.h"
#include "history/write_transaction.h"
#include "platform/private_files.h"

#include <algorithm>
#include <cstdlib>
#include <sqlite3.h>

namespace qr5820 {
namespace {

// Fills both fields and returns false, so a caller can return it directly.
bool Refuse(HistoryProblem& problem, HistoryError error, const std::string& cause) {
    problem.error = error;
    problem.cause = cause;
    return false;
}

// The file is looked at on a connection that cannot write before anything may write to it: a newer program's
// file, another program's or a damaged one is refused as it is.
bool LookBeforeWriting(const std::string& path, int busyTimeoutMs, int& version, HistoryProblem& problem) {
    if (!LookAtHeader(path, HistorySchemaVersion(), problem)) return false;
    int code = SQLITE_OK;
    std::string cause;
    const Connection look = OpenConnection(path, SQLITE_OPEN_READONLY | SQLITE_OPEN_FULLMUTEX, code, cause);
    if (!look) return Refuse(problem, ErrorForSqliteCode(code), cause);
    // Without a busy timeout the read transaction in LookAtSchema would fail at once while another
    // process writes, instead of waiting.
    sqlite3_busy_timeout(look.get(), busyTimeoutMs);
    return LookAtSchema(look.get(), version, problem);
}

// Write-ahead logging lets readers and one writer at a time work side by side; it stays on in the file.
// Switching a new file to it needs the file to itself, and SQLite answers busy at once there instead of waiting
// for its busy handler: another process opening the same new file is waited for here, up to the busy timeout.
bool TurnOnWal(sqlite3* db, int busyTimeoutMs, HistoryProblem& problem) {
    constexpr int kRetryMs = 10;
    // Each pass reads the mode and, if it is not yet WAL, asks for it. With a 5000 ms timeout
    // there are at most 501 passes (waited 0, 10, … 5000), about 5 s of sleeping.
    for (int waited = 0;; waited += kRetryMs) {
        int step = SQLITE_OK;
        for (const char* sql : {"PRAGMA journal_mode", "PRAGMA journal_mode = WAL"}) {
            Statement mode(db, sql);
            step = mode.Step();
            if (step != SQLITE_ROW) break;
            if (mode.Text(0) == "wal") return true;
        }
        // Both statements answered but neither said wal: waiting cannot change that, so the file
        // is refused.
        if (step == SQLITE_ROW) break;
        // The mask reduces an extended code to its primary one, so any busy variant counts as
        // busy.
        if ((step & 0xFF) != SQLITE_BUSY || waited >= busyTimeoutMs) return SqliteFailed(db, step, problem);
        sqlite3_sleep(kRetryMs);
    }
    return Refuse(problem, HistoryError::WriteFailed, "the file cannot use write-ahead logging");
}

// The connection every statement of the store uses: durable commits, write-ahead logging, our schema, and the
// records of processes that are gone marked.
bool OpenForWriting(StoreState& impl, int version, HistoryProblem& problem) {
    int code = SQLITE_OK;
    std::string cause;
    impl.db = OpenConnection(impl.path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_FULLMUTEX, code, cause);
    if (!impl.db) return Refuse(problem, ErrorForSqliteCode(code), cause);
    sqlite3* db = impl.db.get();
    sqlite3_busy_timeout(db, impl.busyTimeoutMs);
    // FULL: a commit reaches the disk before it returns, so a running record survives a power cut.
    if (const int set = Execute(db, "PRAGMA synchronous = FULL"); set != SQLITE_OK) return SqliteFailed(db, set, problem);
    if (!TurnOnWal(db, impl.busyTimeoutMs, problem)) return false;
    impl.checkpointer = std::make_unique<WalCheckpointer>(impl.path);
    impl.checkpointer->Watch(db);
    // The version comes from the read-only look; MigrateSchema reads it again under the write
    // lock, so a migration another process finished meanwhile is not repeated.
    if (version < HistorySchemaVersion() && !MigrateSchema(db, problem)) return false;
    // The count is not needed here; only success matters to Open.
    int marked = 0;
    return MarkInterruptedRecords(impl, marked, problem);
}

}  // namespace

std::string DefaultHistoryPath() {
    // A set but empty variable is ignored.
    if (const char* chosen = std::getenv("QR5820_HISTORY"); chosen && *chosen) return chosen;
    return UserDataFile("history.sqlite");
}

bool StoreState::Failed(HistoryProblem& problem) const {
    problem.file = path;
    // For example, with the default 5000 the cause ends in " for more than 5000 ms".
    if (problem.error == HistoryError::Locked) problem.cause += " for more than " + std::to_string(busyTimeoutMs) + " ms";
    return false;
}

HistoryStore::HistoryStore(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
HistoryStore::~HistoryStore() = default;

const std::string& HistoryStore::path() const { return impl_->path; }

std::unique_ptr<HistoryStore> HistoryStore::Open(const std::string& path, HistoryProblem& problem, OwnerAlive alive,
                                                 int busyTimeoutMs) {
    // Cleared first because the check below reads problem.error to tell whether creating the file
    // failed.
    problem = HistoryProblem{};
    auto impl = std::make_unique<Impl>();
    impl->path = path;
    impl->self = ThisProcess();
    impl->alive = alive ? alive : ProcessAlive;
    impl->busyTimeoutMs = busyTimeoutMs;

    std::string cause;
    const std::string folder = ParentFolder(path);
    // An empty folder means a bare file name, so no folders are made.
    if (path.empty()) {
        Refuse(problem, HistoryError::CannotCreate, "no file named, and the system names no home folder");
    } else if ((!folder.empty() && !MakePrivateFolders(folder, cause)) || !MakePrivateFile(path, cause)) {
        Refuse(problem, HistoryError::CannotCreate, cause);
    }
    int version = 0;
    // A failure to create skips the look; either way Failed adds the path before null is returned.
    if (problem.error != HistoryError::None || !LookBeforeWriting(path, busyTimeoutMs, version, problem)) {
        impl->Failed(problem);
        return nullptr;
    }

    if (!OpenForWriting(*impl, version, problem)) {
        impl->Failed(problem);
        return nullptr;
    }
    return std::unique_ptr<HistoryStore>(new HistoryStore(std::move(impl)));
}

bool HistoryStore::Insert(const HistoryRecord& record, HistoryProblem& problem) {
    std::lock_guard lock(impl_->guard);
    sqlite3* db = impl_->db.get();
    HistoryRecord stored = record;
    // A revision of 0 or less is stored as 1, so the record differs from its default sent_revision
    // of 0 and appears in the outbox.
    stored.revision = std::max<int64_t>(record.revision, 1);
    const bool done = InWriteTransaction(db, problem, [&] {
        Statement insert(db, InsertRecordSql());
        BindRecord(insert, stored);
        const int step = insert.Step();
        return step == SQLITE_DONE || SqliteFailed(db, step, problem);
    });
    return done || impl_->Failed(problem);
}

bool HistoryStore::Update(const HistoryRecord& record, HistoryProblem& problem) {
    std::lock_guard lock(impl_->guard);
    sqlite3* db = impl_->db.get();
    const bool done = InWriteTransaction(db, problem, [&] {
        Statement current(db, "SELECT revision FROM attempts WHERE id = :id");
        current.Bind(":id", record.id);
        const int found = current.Step();
        // No row means the id is not stored; the id becomes the cause.
        if (found == SQLITE_DONE) return Refuse(problem, HistoryError::UnknownRecord, record.id);
        if (found != SQLITE_ROW) return SqliteFailed(db, found, problem);
        HistoryRecord stored = record;
        // With 4 stored, a record carrying 3 is stored as 5, one carrying 7 as 7.
        stored.revision = std::max(record.revision, current.Integer(0) + 1);
        Statement update(db, UpdateRecordSql());
        BindRecord(update, stored);
        const int step = update.Step();
        return step == SQLITE_DONE || SqliteFailed(db, step, problem);
    });
    return done || impl_->Failed(problem);
}

int HistoryStore::MarkInterrupted() {
    std::lock_guard lock(impl_->guard);
    int marked = 0;
    HistoryProblem ignored;
    MarkInterruptedRecords(*impl_, marked, ignored);
    return marked;
}

bool HistoryStore::Unsent(int limit, std::vector<HistoryRecord>& records, HistoryProblem& problem) {
    std::lock_guard lock(impl_->guard);
    sqlite3* db = impl_->db.get();
    records.clear();
    Statement select(db, "SELECT " + RecordColumnList() +
                             " FROM attempts WHERE revision > sent_revision ORDER BY started_ms, rowid LIMIT :limit");
    // A limit of zero or less binds -1, which SQLite's LIMIT reads as no limit.
    select.Bind(":limit", static_cast<int64_t>(limit > 0 ? limit : -1));
    int step;
    while ((step = select.Step()) == SQLITE_ROW) records.push_back(ReadRecord(select));
    if (step == SQLITE_DONE) return true;
    SqliteFailed(db, step, problem);
    return impl_->Failed(problem);
}

bool HistoryStore::MarkSent(const std::string& id, int64_t revision, HistoryProblem& problem) {
    return MarkSent(std::vector<SentRevision>{{id, revision}}, problem);
}

bool HistoryStore::MarkSent(const std::vector<SentRevision>& sent, HistoryProblem& problem) {
    std::lock_guard lock(impl_->guard);
    sqlite3* db = impl_->db.get();
    const bool done = InWriteTransaction(db, problem, [&] {
        // Never past the stored revision: what the server holds cannot be newer than what was sent.
        Statement mark(db, "UPDATE attempts SET sent_revision = max(sent_revision, min(:revision, revision))"
                           " WHERE id = :id");
        // With sent_revision 2 and revision 5, an acknowledgement of 9 stores 5, and one of 1
        // leaves 2.
        for (const SentRevision& record : sent) {
            // One prepared statement serves the whole batch; it is reset before each new set of
            // bindings.
            mark.Reset();
            mark.Bind(":revision", record.revision);
            mark.Bind(":id", record.id);
            const int step = mark.Step();
            if (step != SQLITE_DONE) return SqliteFailed(db, step, problem);
            // No changed row means the id is not in the file; that id becomes the cause and the
            // batch reports failure.
            if (sqlite3_changes(db) != 1) return Refuse(problem, HistoryError::UnknownRecord, record.id);
        }
        return true;
    });
    return done || impl_->Failed(problem);
}

int HistoryStore::UnsentCount() {
    std::lock_guard lock(impl_->guard);
    Statement count(impl_->db.get(), "SELECT count(*) FROM attempts WHERE revision > sent_revision");
    // Any failure to step gives 0 instead of an error.
    return count.Step() == SQLITE_ROW ? static_cast<int>(count.Integer(0)) : 0;
}

}  // namespace qr5820
