/*
 * Wraps a HistoryStore with a writer thread. UpdateLater parks a record's newest state in waiting_
 * and WriterLoop drains it, while Insert and Update write on the caller's thread. writeMutex_
 * orders the writes and is taken before mutex_, which guards the maps and flags. written_ and
 * failed_ keep the revision each write reached, so AwaitWritten can wake and Write can skip states
 * no newer than the disk.
 */
#include "history/history_log.h"

namespace qr5820 {

std::unique_ptr<HistoryLog> HistoryLog::Open(const std::string& path, HistoryProblem& problem) {
    std::unique_ptr<HistoryStore> store = HistoryStore::Open(path, problem);
    if (!store) return nullptr;
    return std::make_unique<HistoryLog>(std::move(store));
}

HistoryLog::HistoryLog(std::unique_ptr<HistoryStore> store)
    : store_(std::move(store)), writer_([this] { WriterLoop(); }) {}

HistoryLog::~HistoryLog() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    // join returns only once WriterLoop has emptied waiting_, so Finish comes after every write.
    writer_.join();
    if (outbox_) outbox_->Finish();
}

void HistoryLog::SetOutbox(std::unique_ptr<HistoryOutbox> outbox) { outbox_ = std::move(outbox); }

void HistoryLog::SetProblemSink(std::function<void(const std::string&)> sink) {
    std::lock_guard lock(mutex_);
    problemSink_ = std::move(sink);
}

bool HistoryLog::Insert(const HistoryRecord& record, HistoryProblem& problem) {
    std::lock_guard write(writeMutex_);
    if (!store_->Insert(record, problem)) return false;
    {
        std::lock_guard lock(mutex_);
        written_[record.id] = record.revision;
    }
    if (outbox_) outbox_->Written();
    return true;
}

bool HistoryLog::Update(const HistoryRecord& record, HistoryProblem& problem) {
    std::lock_guard write(writeMutex_);
    {
        std::lock_guard lock(mutex_);
        const auto waiting = waiting_.find(record.id);
        // A waiting state at or below this revision would be stale once this one is written; a
        // newer one stays for the writer.
        if (waiting != waiting_.end() && waiting->second.revision <= record.revision) waiting_.erase(waiting);
    }
    return Write(record, problem);
}

void HistoryLog::UpdateLater(const HistoryRecord& record) {
    {
        std::lock_guard lock(mutex_);
        HistoryRecord& waiting = waiting_[record.id];
        // A fresh map entry has an empty id, so the first state always lands; later ones replace
        // it only with a higher revision, e.g. 7 waiting stays against an arriving 5.
        if (waiting.id.empty() || waiting.revision < record.revision) waiting = record;
    }
    wake_.notify_one();
}

bool HistoryLog::AwaitWritten(const std::string& id, int64_t revision) {
    std::unique_lock lock(mutex_);
    const auto reached = [&](const std::map<std::string, int64_t>& revisions) {
        const auto found = revisions.find(id);
        return found != revisions.end() && found->second >= revision;
    };
    // failed_ wakes the wait too, so a write the writer could not make ends it with false instead
    // of blocking forever.
    writtenChanged_.wait(lock, [&] { return reached(written_) || reached(failed_); });
    return reached(written_);
}

bool HistoryLog::Write(const HistoryRecord& record, HistoryProblem& problem) {
    {
        std::lock_guard lock(mutex_);
        const auto written = written_.find(record.id);
        // With revision 4 already on disk, a late state 4 or 3 counts as written without touching
        // the file.
        if (written != written_.end() && written->second >= record.revision) return true;
    }
    const bool written = store_->Update(record, problem);
    {
        std::lock_guard lock(mutex_);
        (written ? written_ : failed_)[record.id] = record.revision;
    }
    writtenChanged_.notify_all();
    if (written && outbox_) outbox_->Written();
    return written;
}

void HistoryLog::WriterLoop() {
    for (;;) {
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !waiting_.empty(); });
            if (waiting_.empty()) return;  // stopping, and nothing left to write
        }
        // A state is taken only with the write turn in hand, so an update written at once meanwhile either
        // finds it still waiting (and drops it) or comes after it.
        std::lock_guard write(writeMutex_);
        HistoryRecord record;
        {
            std::lock_guard lock(mutex_);
            if (waiting_.empty()) continue;
            record = std::move(waiting_.begin()->second);
            waiting_.erase(waiting_.begin());
        }
        HistoryProblem problem;
        if (Write(record, problem)) continue;
        std::lock_guard lock(mutex_);
        // Only the first failure reaches the sink; later failures of the writer are dropped.
        if (!problemTold_ && problemSink_) {
            problemTold_ = true;
            problemSink_(HistoryProblemText(problem));
        }
    }
}

}  // namespace qr5820
