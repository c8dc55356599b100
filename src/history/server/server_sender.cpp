#include "history/server/server_sender.h"

namespace qr5820 {

ServerSender::ServerSender(HistoryStore& store, std::string conninfo, Tell tell, SenderTiming timing)
    : store_(store), conninfo_(std::move(conninfo)), tell_(std::move(tell)), timing_(timing),
      thread_([this] { Run(); }) {}

ServerSender::~ServerSender() { Stop(ServerClock::now()); }

void ServerSender::Notify() {
    {
        std::lock_guard lock(mutex_);
        notified_ = true;
        status_.caughtUp = false;
    }
    wake_.notify_one();
}

void ServerSender::Stop(ServerClock::time_point deadline) {
    {
        std::lock_guard lock(mutex_);
        if (!stopping_) stopAt_ = deadline.time_since_epoch().count();
        stopping_ = true;
    }
    wake_.notify_one();
    if (thread_.joinable()) thread_.join();
}

SenderStatus ServerSender::status() const {
    std::lock_guard lock(mutex_);
    return status_;
}

bool ServerSender::WaitFor(const std::function<bool(const SenderStatus&)>& done,
                           ServerClock::time_point deadline) const {
    std::unique_lock lock(mutex_);
    return changed_.wait_until(lock, deadline, [&] { return done(status_); });
}

void ServerSender::Run() {
    ServerConnection connection(conninfo_, timing_.timeouts, &stopAt_);
    auto retry = timing_.firstRetry;
    for (;;) {
        {
            std::lock_guard lock(mutex_);
            notified_ = false;
        }
        OutboxPass pass;
        ServerProblem problem;
        const bool ok = SendWaitingRecords(connection, store_, skip_, pass, problem);
        TellPass(ok, pass, problem, connection.where());

        std::unique_lock lock(mutex_);
        status_.sent += pass.sent;
        ++status_.passes;
        status_.failedInRow = ok ? 0 : status_.failedInRow + 1;
        status_.caughtUp = ok && !notified_;
        changed_.notify_all();

        const auto stopAt = ServerClock::time_point(ServerClock::duration(stopAt_.load()));
        if (stopping_ && (status_.caughtUp || ServerClock::now() >= stopAt)) break;
        if (ok) {
            retry = timing_.firstRetry;
            wake_.wait_for(lock, timing_.sweep, [&] { return notified_ || stopping_; });
        } else {
            // A Notify does not cut the pause short (a down server is not asked at every record); a Stop does.
            const bool wasStopping = stopping_;
            wake_.wait_until(lock, std::min(ServerClock::now() + retry, stopAt),
                             [&] { return stopping_ != wasStopping; });
            retry = std::min(retry * 2, timing_.longestRetry);
        }
        if (stopping_ && ServerClock::now() >= ServerClock::time_point(ServerClock::duration(stopAt_.load()))) break;
    }
}

void ServerSender::TellPass(bool ok, const OutboxPass& pass, const ServerProblem& problem, const std::string& where) {
    for (const RefusedRecord& refused : pass.refused) {
        tell_(RefusedRecordText(refused, where));
    }
    if (!ok) {
        TellProblem(ServerProblemText(problem, where));
    } else if (!told_.empty()) {
        told_.clear();
        tell_("history server " + where + ": reachable again, " + std::to_string(pass.sent) +
              " waiting records sent");
    }
}

void ServerSender::TellProblem(const std::string& text) {
    if (told_.insert(text).second) tell_(text);
}

}  // namespace qr5820
