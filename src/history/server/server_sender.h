#pragma once
// The background sender: takes the local history's outbox to the shared server on its own thread. Nothing
// a write does waits on it: Notify only sets a flag. A server that is down, slow or refusing is tried again
// after a pause that doubles up to a limit, and each problem is told once (not at every try).

#include "history/history_store.h"
#include "history/server/outbox_pass.h"
#include "history/server/server_connection.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <thread>

namespace qr5820 {

struct SenderTiming {
    std::chrono::milliseconds firstRetry{500};
    std::chrono::milliseconds longestRetry{30000};
    // A look at the outbox without being told: records left by other processes that share the file.
    std::chrono::milliseconds sweep{60000};
    ServerTimeouts timeouts;
};

struct SenderStatus {
    int64_t sent = 0;       // records the server acknowledged since the start
    int64_t passes = 0;     // passes over the outbox that ended, sent or not
    int failedInRow = 0;    // passes that failed since the last that went through
    bool caughtUp = false;  // the last pass left nothing waiting (but refused records), and none was told since
};

class ServerSender {
public:
    // "history server ...: ..." lines for the person; called on the sender's thread.
    using Tell = std::function<void(const std::string& message)>;

    // Starts the thread, whose first pass sends what earlier runs left waiting. `store` must outlive Stop;
    // `conninfo` names a server (an empty one would mean libpq's defaults: choose with ChooseHistoryServer).
    ServerSender(HistoryStore& store, std::string conninfo, Tell tell, SenderTiming timing = {});
    // Stop(now): what could not go waits in the local history for the next run or `qr5820 history sync`.
    ~ServerSender();
    ServerSender(const ServerSender&) = delete;
    ServerSender& operator=(const ServerSender&) = delete;

    // A record was inserted or updated. Returns at once.
    void Notify();
    // Sends what waits until none does or the deadline comes (a connect or statement in flight is given up
    // at the deadline), then ends the thread. Later calls return at once. From the owner's thread.
    void Stop(ServerClock::time_point deadline);

    SenderStatus status() const;
    // Until `done` holds for the status or the deadline passes; true when it holds.
    bool WaitFor(const std::function<bool(const SenderStatus&)>& done, ServerClock::time_point deadline) const;

private:
    void Run();
    // Tells each problem once until a pass goes through again.
    void TellProblem(const std::string& text);
    void TellPass(bool ok, const OutboxPass& pass, const ServerProblem& problem, const std::string& where);

    HistoryStore& store_;
    const std::string conninfo_;
    const Tell tell_;
    const SenderTiming timing_;
    std::atomic<ServerClock::rep> stopAt_{ServerClock::time_point::max().time_since_epoch().count()};

    mutable std::mutex mutex_;
    std::condition_variable wake_;             // the thread: notified or stopping
    mutable std::condition_variable changed_;  // WaitFor: the status changed
    bool notified_ = false;
    bool stopping_ = false;
    SenderStatus status_;

    // The thread's own.
    std::set<std::string> told_;
    std::set<std::string> skip_;  // records the server refused; they stay in the outbox
    std::thread thread_;
};

}  // namespace qr5820
