#pragma once
// Copies the -wal file back into the database on a thread and connection of its own. SQLite would otherwise do
// it inside the commit that fills the -wal, and a write would wait for megabytes to reach the disk.

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

struct sqlite3;

namespace qr5820 {

class WalCheckpointer {
public:
    explicit WalCheckpointer(std::string path);
    ~WalCheckpointer();  // lets a checkpoint under way end, then stops
    WalCheckpointer(const WalCheckpointer&) = delete;
    WalCheckpointer& operator=(const WalCheckpointer&) = delete;

    // Takes over from SQLite's own checkpoints on `db`: a commit that leaves the -wal long asks this one.
    void Watch(sqlite3* db);

private:
    void Request();
    void Run();

    std::string path_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool requested_ = false;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace qr5820
