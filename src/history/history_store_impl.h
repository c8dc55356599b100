#pragma once
// The inside of HistoryStore, shared by the files that implement it.

#include "history/history_store.h"
#include "history/sqlite_handles.h"
#include "history/wal_checkpointer.h"

#include <mutex>

namespace qr5820 {

// What the store's files share; HistoryStore::Impl is this and nothing more.
struct StoreState {
    std::string path;
    std::unique_ptr<WalCheckpointer> checkpointer;  // outlives `db`, whose commits call it
    Connection db;  // one connection for every thread, its statements serialised by `guard`
    std::mutex guard;
    ProcessIdentity self;
    OwnerAlive alive = nullptr;
    int busyTimeoutMs = 0;

    // Fills problem.file, and for a lock the time waited, after a failure; always false.
    bool Failed(HistoryProblem& problem) const;
};

// The running records of this host whose owner is gone become interrupted, their revision raised so that a
// server hears of it; `marked` counts them. Called with the store's guard held (or before anyone shares it).
bool MarkInterruptedRecords(StoreState& store, int& marked, HistoryProblem& problem);

struct HistoryStore::Impl : StoreState {};

}  // namespace qr5820
