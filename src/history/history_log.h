#pragma once
// The history of one process: the one store every attempt of the process writes to, and a writer thread that
// takes the updates made while a write runs (the last block reached, a few times a second) off the write's
// path. Waiting updates of one record are coalesced: only its newest state is written. The moments that must
// be on disk when the call returns (the record created, the go-ahead before the first erase, the end) are
// written at once on the caller's thread, and a newer state never loses to an older one still waiting.

#include "history/history_store.h"

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace qr5820 {

// What takes this process's records on from the file (the shared server's sender): told after every write,
// and finished once the writer thread has written everything.
class HistoryOutbox {
public:
    virtual ~HistoryOutbox() = default;
    // A record was written to the file; returns at once.
    virtual void Written() = 0;
    // The process ends: send what waits, within a deadline of its own.
    virtual void Finish() = 0;
};

class HistoryLog {
public:
    // Null with `problem` filled when the file cannot be used.
    static std::unique_ptr<HistoryLog> Open(const std::string& path, HistoryProblem& problem);
    explicit HistoryLog(std::unique_ptr<HistoryStore> store);
    // Writes what still waits, then ends the writer.
    ~HistoryLog();
    HistoryLog(const HistoryLog&) = delete;
    HistoryLog& operator=(const HistoryLog&) = delete;

    HistoryStore& store() { return *store_; }

    [[nodiscard]] bool Insert(const HistoryRecord& record, HistoryProblem& problem);
    // Durable when it returns; a waiting older state of the record is dropped.
    [[nodiscard]] bool Update(const HistoryRecord& record, HistoryProblem& problem);
    // Returns at once; the writer thread writes the record's newest state.
    void UpdateLater(const HistoryRecord& record);
    // Until the file holds `revision` of the record or a newer one, or the writer failed to write it (false;
    // the problem has gone to the sink).
    bool AwaitWritten(const std::string& id, int64_t revision);

    // Told of every record written from now on; finished after the last write, before the store closes.
    void SetOutbox(std::unique_ptr<HistoryOutbox> outbox);

    // Where a failed update of the writer thread is told (once: the end's update tells its own); none: dropped.
    void SetProblemSink(std::function<void(const std::string& text)> sink);

private:
    void WriterLoop();
    // Writes the record unless a newer state of it is already in the file; with writeMutex_ held.
    bool Write(const HistoryRecord& record, HistoryProblem& problem);

    std::unique_ptr<HistoryStore> store_;
    std::unique_ptr<HistoryOutbox> outbox_;  // set before any record is written
    std::mutex writeMutex_;  // the write turn, taken before mutex_: one write at a time, revisions in order

    std::mutex mutex_;
    std::condition_variable wake_;     // the writer: something waits, or stopping
    std::condition_variable writtenChanged_;
    std::map<std::string, HistoryRecord> waiting_;  // by id
    std::map<std::string, int64_t> written_;        // the revision on disk, by id
    std::map<std::string, int64_t> failed_;         // the newest revision the writer failed to write, by id
    bool stopping_ = false;
    bool problemTold_ = false;
    std::function<void(const std::string&)> problemSink_;
    std::thread writer_;
};

}  // namespace qr5820
