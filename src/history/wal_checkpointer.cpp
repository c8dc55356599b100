#include "history/wal_checkpointer.h"

#include "history/sqlite_handles.h"

#include <sqlite3.h>

namespace qr5820 {
namespace {

// SQLite's own threshold: about 4 MB of pages, some hundreds of records.
constexpr int kCheckpointPages = 1000;

}  // namespace

WalCheckpointer::WalCheckpointer(std::string path) : path_(std::move(path)), thread_([this] { Run(); }) {}

WalCheckpointer::~WalCheckpointer() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_one();
    thread_.join();
}

void WalCheckpointer::Watch(sqlite3* db) {
    // Replaces the automatic checkpoint, which is itself a hook of this kind.
    sqlite3_wal_hook(
        db,
        [](void* self, sqlite3*, const char*, int pages) {
            if (pages >= kCheckpointPages) static_cast<WalCheckpointer*>(self)->Request();
            return SQLITE_OK;
        },
        this);
}

void WalCheckpointer::Request() {
    {
        std::lock_guard lock(mutex_);
        requested_ = true;
    }
    wake_.notify_one();
}

void WalCheckpointer::Run() {
    Connection db;
    for (;;) {
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return requested_ || stopping_; });
            if (stopping_) return;
            requested_ = false;
        }
        if (!db) {
            int code = SQLITE_OK;
            std::string cause;
            db = OpenConnection(path_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, code, cause);
            if (!db) continue;  // the next request tries again; meanwhile the -wal only grows
            Execute(db.get(), "PRAGMA synchronous = FULL");
        }
        // PASSIVE: copies what no reader still needs and never makes a writer wait.
        sqlite3_wal_checkpoint_v2(db.get(), nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    }
}

}  // namespace qr5820
