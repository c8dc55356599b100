#pragma once
// The blocking send from a worker thread to the front end's thread: the worker waits until
// the front end has processed its message, so progress is shown in order and nothing is lost.

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>

namespace qr5820 {

enum class WorkerMessageKind { ProgressRange, ProgressPosition, WorkerDone };

struct WorkerMessage {
    WorkerMessageKind kind;
    int value;
};

class WorkerMailbox {
public:
    using Handler = std::function<void(const WorkerMessage&)>;

    explicit WorkerMailbox(Handler handler) : handler_(std::move(handler)) {}

    // Worker side: queues the message and returns after the front end has handled it.
    void Send(const WorkerMessage& message);
    // The same in two halves, for a worker that has something else to wait for meanwhile: Post queues
    // the message and returns its ticket at once; AwaitHandled returns once the front end has handled it.
    uint64_t Post(const WorkerMessage& message);
    void AwaitHandled(uint64_t ticket);

    // Front-end side: handles every queued message; returns how many.
    int ProcessPending();
    // Front-end side: waits until a message is queued, then handles the queue.
    void WaitAndProcess();
    // Lets a front end with its own event loop be woken when a message is queued.
    void SetWakeUp(std::function<void()> wakeUp);

private:
    Handler handler_;
    std::function<void()> wakeUp_;
    std::mutex mutex_;
    std::condition_variable queued_;
    std::condition_variable handled_;
    std::deque<std::pair<uint64_t, WorkerMessage>> queue_;
    uint64_t sent_ = 0;
    uint64_t done_ = 0;
};

}  // namespace qr5820
