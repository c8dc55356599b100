#pragma once
// One connection to the shared history server, made and used without ever waiting past a deadline: the
// connect and each statement have their own time limit, and another thread may bring every wait to an end
// (the sender's Stop). Parameters are always bound, never written into a statement's text.

#include "history/server/server_problem.h"

#include <atomic>
#include <chrono>
#include <string>
#include <vector>

struct pg_conn;

namespace qr5820 {

using ServerClock = std::chrono::steady_clock;

struct ServerTimeouts {
    std::chrono::milliseconds connect{5000};     // unless the connection string sets connect_timeout
    std::chrono::milliseconds statement{10000};  // told to the server too (statement_timeout)
};

// Rows of a result, each value as the server's text.
using ServerRows = std::vector<std::vector<std::string>>;

class ServerConnection {
public:
    // `stopAt`: a moment (ticks of ServerClock) after which no wait goes on; another thread may lower it.
    explicit ServerConnection(std::string conninfo, ServerTimeouts timeouts = {},
                              const std::atomic<ServerClock::rep>* stopAt = nullptr);
    ~ServerConnection();
    ServerConnection(const ServerConnection&) = delete;
    ServerConnection& operator=(const ServerConnection&) = delete;

    // Connects unless connected, and makes the server's tables ready for this version.
    bool Open(ServerProblem& problem);
    bool IsOpen() const { return conn_ != nullptr; }
    void Close();

    // One statement with text parameters, connecting first where needed; the rows when `rows` is given.
    // A connection found lost is made again once; a lost or timed-out connection is closed, so that the next
    // call connects again. Only for statements that may run twice (the upsert and reads).
    bool Run(const std::string& sql, const std::vector<std::string>& params, ServerRows* rows,
             ServerProblem& problem);

    // The connection string with its password masked, for messages.
    const std::string& where() const { return where_; }

private:
    bool Connect(ServerProblem& problem);
    bool Execute(const std::string& sql, const std::vector<std::string>& params, ServerRows* rows,
                 ServerProblem& problem);
    // Until the socket is ready for `events` (poll's), or false when the deadline or the stop came first.
    bool WaitForSocket(short events, ServerClock::time_point deadline) const;
    bool Fail(ServerError error, const std::string& cause, ServerProblem& problem, bool close);

    std::string conninfo_;
    std::string where_;
    ServerTimeouts timeouts_;
    const std::atomic<ServerClock::rep>* stopAt_;
    pg_conn* conn_ = nullptr;
};

}  // namespace qr5820
