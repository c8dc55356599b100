#pragma once
// The history file of one user: an SQLite database in WAL mode that several processes and threads use at once.
// Opening it creates it (owner-only), migrates an older schema forward, refuses a newer one untouched, and
// turns the "running" records of processes that no longer exist into "interrupted" ones.

#include "history/history_query.h"
#include "history/history_record.h"

#include <memory>
#include <string>
#include <vector>

namespace qr5820 {

enum class HistoryError {
    None,
    CannotCreate,  // the folder or the file could not be made
    CannotOpen,    // permissions, not a file, ...
    NotAHistory,   // not an SQLite file, or corrupt, or tables of something else
    Newer,         // written by a newer version of this program: left untouched
    Locked,        // another process held it past the busy timeout
    WriteFailed,   // disk full, read-only, I/O error
    UnknownRecord, // an update of an id that is not in the file
};

struct HistoryProblem {
    HistoryError error = HistoryError::None;
    std::string file;
    std::string cause;  // the system's or SQLite's own words
};

// "cannot open the history file /home/a/.local/share/qr5820/history.sqlite: it was written by a newer
// version of qr5820 (schema 3; this one knows 1); it was left as it is"
std::string HistoryProblemText(const HistoryProblem& problem);

// Says whether the process that owns a running record still exists (on this host); injectable for tests.
using OwnerAlive = bool (*)(const ProcessIdentity& owner);

// How long a statement waits for another process's write to end before it gives up with Locked.
constexpr int kHistoryBusyTimeoutMs = 5000;

// QR5820_HISTORY when it is set, otherwise history.sqlite in the user's data folder (platform/private_files.h);
// empty when the system names no home folder.
std::string DefaultHistoryPath();

// What a server acknowledged of one record.
struct SentRevision {
    std::string id;
    int64_t revision = 0;
};

class HistoryStore {
public:
    // Null with `problem` filled when the file cannot be used. The folder and the file are made owner-only
    // when missing.
    static std::unique_ptr<HistoryStore> Open(const std::string& path, HistoryProblem& problem,
                                              OwnerAlive alive = nullptr /* the platform's check */,
                                              int busyTimeoutMs = kHistoryBusyTimeoutMs);
    ~HistoryStore();
    HistoryStore(const HistoryStore&) = delete;
    HistoryStore& operator=(const HistoryStore&) = delete;

    const std::string& path() const;

    // Each its own transaction, durable when it returns; safe from any thread.
    // A new record; its revision is stored as given, and at least 1 so that a server hears of it.
    [[nodiscard]] bool Insert(const HistoryRecord& record, HistoryProblem& problem);
    // The whole record by its id; the stored revision becomes record.revision (the caller raises it), and at
    // least one more than the stored one, so that every update reaches a server.
    [[nodiscard]] bool Update(const HistoryRecord& record, HistoryProblem& problem);

    // Running records whose owner is gone become interrupted (with their end time left 0 and the last block
    // kept); returns how many. Done by Open as well.
    int MarkInterrupted();

    // The records the filter selects, newest first.
    [[nodiscard]] bool Query(const HistoryFilter& filter, std::vector<HistoryRecord>& records, HistoryProblem& problem);
    // One row per local day or per batch of the records the filter selects, the latest first; the filter's
    // limit counts rows.
    [[nodiscard]] bool Summarize(const HistoryFilter& filter, SummaryBy by, std::vector<SummaryRow>& rows,
                                 HistoryProblem& problem);

    // The outbox for a shared server: records whose revision the server has not yet acknowledged, oldest first.
    [[nodiscard]] bool Unsent(int limit, std::vector<HistoryRecord>& records, HistoryProblem& problem);
    // The server holds `revision` of the record (an older acknowledgement never lowers what is known).
    [[nodiscard]] bool MarkSent(const std::string& id, int64_t revision, HistoryProblem& problem);
    // A batch the server acknowledged at once: one transaction, so one wait for the disk.
    [[nodiscard]] bool MarkSent(const std::vector<SentRevision>& sent, HistoryProblem& problem);
    int UnsentCount();  // 0 when the file cannot be read

private:
    struct Impl;
    explicit HistoryStore(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace qr5820
