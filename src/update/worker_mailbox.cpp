/*
 * Hands worker messages to the front end's thread in ticket order. Post numbers and queues each
 * message, ProcessPending runs the handler outside the lock and records the last ticket done, and
 * AwaitHandled blocks a worker until that count reaches its ticket.
 */
#include "update/worker_mailbox.h"

namespace qr5820 {

void WorkerMailbox::Send(const WorkerMessage& message) { AwaitHandled(Post(message)); }

// The waiting side is woken after the lock is given up, so it does not wake only to wait for the lock.
uint64_t WorkerMailbox::Post(const WorkerMessage& message) {
    std::function<void()> wake;
    uint64_t ticket = 0;
    {
        std::lock_guard lock(mutex_);
        // Tickets start at 1, so a done_ of 0 means none handled yet.
        ticket = ++sent_;
        queue_.emplace_back(ticket, message);
        wake = wakeUp_;
    }
    queued_.notify_all();
    if (wake) wake();
    return ticket;
}

void WorkerMailbox::AwaitHandled(uint64_t ticket) {
    std::unique_lock lock(mutex_);
    handled_.wait(lock, [&] { return done_ >= ticket; });
}

int WorkerMailbox::ProcessPending() {
    int handled = 0;
    std::unique_lock lock(mutex_);
    while (!queue_.empty()) {
        const auto [ticket, message] = queue_.front();
        queue_.pop_front();
        // Unlocked while the handler runs, so workers can queue more messages meanwhile.
        lock.unlock();
        handler_(message);
        lock.lock();
        done_ = ticket;
        ++handled;
    }
    lock.unlock();
    if (handled > 0) handled_.notify_all();
    return handled;
}

void WorkerMailbox::WaitAndProcess() {
    {
        std::unique_lock lock(mutex_);
        queued_.wait(lock, [&] { return !queue_.empty(); });
    }
    ProcessPending();
}

void WorkerMailbox::SetWakeUp(std::function<void()> wakeUp) {
    std::lock_guard lock(mutex_);
    wakeUp_ = std::move(wakeUp);
}

}  // namespace qr5820
