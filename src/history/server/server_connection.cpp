#include "history/server/server_connection.h"

#include "history/server/server_schema.h"
#include "history/server/server_settings.h"

#include <libpq-fe.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <poll.h>

namespace qr5820 {
namespace {

// Waits are cut in slices this long, so that a stop from another thread is seen soon.
constexpr std::chrono::milliseconds kWaitSlice{100};
constexpr const char* kApplicationName = "qr5820";
// The server ends a statement at the statement timeout itself, and says so; this much later the connection is
// given up as dead.
constexpr std::chrono::seconds kSilenceAfterTimeout{2};

// libpq's and the server's words on one line, without a password they might quote.
std::string Tidy(const char* message, const std::string& conninfo) {
    std::string text = message ? message : "";
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
    std::replace(text.begin(), text.end(), '\n', ' ');
    return ScrubPassword(text, conninfo);
}

// The connect_timeout the connection string asks for, if any (libpq's own rule: at least 2 s).
std::chrono::milliseconds ConnectTimeout(PGconn* conn, std::chrono::milliseconds fallback) {
    std::unique_ptr<PQconninfoOption, decltype(&PQconninfoFree)> options(PQconninfo(conn), &PQconninfoFree);
    for (const PQconninfoOption* o = options.get(); o && o->keyword; ++o) {
        if (std::string(o->keyword) == "connect_timeout" && o->val && std::atoi(o->val) > 0) {
            return std::chrono::seconds(std::max(2, std::atoi(o->val)));
        }
    }
    return fallback;
}

}  // namespace

ServerConnection::ServerConnection(std::string conninfo, ServerTimeouts timeouts,
                                   const std::atomic<ServerClock::rep>* stopAt)
    : conninfo_(std::move(conninfo)), where_(MaskedConninfo(conninfo_)), timeouts_(timeouts), stopAt_(stopAt) {}

ServerConnection::~ServerConnection() { Close(); }

void ServerConnection::Close() {
    if (conn_) PQfinish(conn_);
    conn_ = nullptr;
}

bool ServerConnection::Open(ServerProblem& problem) {
    if (conn_) return true;
    if (!Connect(problem)) return false;
    const StatementRunner run = [this](const std::string& sql, const std::vector<std::string>& params,
                                       ServerRows* rows, ServerProblem& problem) {
        return Execute(sql, params, rows, problem);
    };
    const std::string statementMs = std::to_string(timeouts_.statement.count());
    if (run("SELECT set_config('statement_timeout', $1, false)", {statementMs}, nullptr, problem) &&
        PrepareServerSchema(run, problem)) {
        return true;
    }
    Close();  // nothing half-made stays behind: an open transaction ends with the connection
    return false;
}

bool ServerConnection::Run(const std::string& sql, const std::vector<std::string>& params, ServerRows* rows,
                           ServerProblem& problem) {
    const bool reused = conn_ != nullptr;
    if (!Open(problem)) return false;
    if (Execute(sql, params, rows, problem)) return true;
    // A connection that waited long may have been ended by the server (idle_session_timeout, a restart):
    // one fresh try, which is no news to anyone. Every statement sent here may go twice.
    if (!reused || problem.error != ServerError::CannotConnect) return false;
    return Open(problem) && Execute(sql, params, rows, problem);
}

bool ServerConnection::Connect(ServerProblem& problem) {
    char* parseError = nullptr;
    PQconninfoOption* parsed = PQconninfoParse(conninfo_.c_str(), &parseError);
    if (!parsed) {
        const std::string cause = Tidy(parseError, conninfo_);
        PQfreemem(parseError);
        return Fail(ServerError::BadSetting, cause, problem, false);
    }
    PQconninfoFree(parsed);

    // The connection string may name its own application; our encoding always holds, since the text we
    // send is made valid UTF-8.
    const char* keywords[] = {"application_name", "dbname", "client_encoding", nullptr};
    const char* values[] = {kApplicationName, conninfo_.c_str(), "UTF8", nullptr};
    conn_ = PQconnectStartParams(keywords, values, 1);
    if (!conn_) return Fail(ServerError::CannotConnect, "out of memory", problem, false);
    // Notices ("relation already exists, skipping") are not for the person at the bench.
    PQsetNoticeProcessor(conn_, [](void*, const char*) {}, nullptr);
    if (PQstatus(conn_) == CONNECTION_BAD) {
        return Fail(ServerError::CannotConnect, Tidy(PQerrorMessage(conn_), conninfo_), problem, true);
    }

    const auto deadline = ServerClock::now() + ConnectTimeout(conn_, timeouts_.connect);
    for (PostgresPollingStatusType status = PGRES_POLLING_WRITING; status != PGRES_POLLING_OK;) {
        if (status == PGRES_POLLING_FAILED) {
            return Fail(ServerError::CannotConnect, Tidy(PQerrorMessage(conn_), conninfo_), problem, true);
        }
        if (!WaitForSocket(status == PGRES_POLLING_READING ? POLLIN : POLLOUT, deadline)) {
            return Fail(ServerError::CannotConnect, "no answer in time", problem, true);
        }
        status = PQconnectPoll(conn_);
    }
    if (PQsetnonblocking(conn_, 1) != 0) {
        return Fail(ServerError::CannotConnect, Tidy(PQerrorMessage(conn_), conninfo_), problem, true);
    }
    return true;
}

bool ServerConnection::Execute(const std::string& sql, const std::vector<std::string>& params, ServerRows* rows,
                               ServerProblem& problem) {
    if (!conn_) return Fail(ServerError::CannotConnect, "the connection was closed", problem, false);
    const auto lost = [&] {
        return Fail(ServerError::CannotConnect, Tidy(PQerrorMessage(conn_), conninfo_), problem, true);
    };
    const auto late = [&] { return Fail(ServerError::TimedOut, "", problem, true); };
    std::vector<const char*> values;
    for (const std::string& param : params) values.push_back(param.c_str());
    if (!PQsendQueryParams(conn_, sql.c_str(), static_cast<int>(values.size()), nullptr, values.data(), nullptr,
                           nullptr, 0)) {
        return lost();
    }
    const auto deadline = ServerClock::now() + timeouts_.statement + kSilenceAfterTimeout;
    for (int pending; (pending = PQflush(conn_)) != 0;) {
        if (pending < 0) return lost();
        if (!WaitForSocket(POLLIN | POLLOUT, deadline)) return late();
        if (!PQconsumeInput(conn_)) return lost();
    }

    ServerProblem refused;
    for (;;) {
        while (PQisBusy(conn_)) {
            if (!WaitForSocket(POLLIN, deadline)) return late();
            if (!PQconsumeInput(conn_)) return lost();
        }
        PGresult* result = PQgetResult(conn_);
        if (!result) break;
        const ExecStatusType status = PQresultStatus(result);
        if (status == PGRES_TUPLES_OK && rows) {
            for (int row = 0; row < PQntuples(result); ++row) {
                auto& values = rows->emplace_back();
                for (int column = 0; column < PQnfields(result); ++column) {
                    values.emplace_back(PQgetvalue(result, row, column), PQgetlength(result, row, column));
                }
            }
        } else if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK && refused.error == ServerError::None) {
            const char* state = PQresultErrorField(result, PG_DIAG_SQLSTATE);
            refused = {ServerError::Refused, Tidy(PQresultErrorMessage(result), conninfo_), state ? state : ""};
        }
        PQclear(result);
    }
    if (PQstatus(conn_) == CONNECTION_BAD) return lost();
    if (refused.error == ServerError::None) return true;
    problem = refused;
    // The server ends a statement that ran too long itself (57014, query_canceled).
    if (refused.sqlState == "57014") problem.error = ServerError::TimedOut;
    return false;
}

bool ServerConnection::WaitForSocket(short events, ServerClock::time_point deadline) const {
    for (;;) {
        auto until = deadline;
        if (stopAt_) until = std::min(until, ServerClock::time_point(ServerClock::duration(stopAt_->load())));
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - ServerClock::now());
        if (left.count() <= 0) return false;
        pollfd socket{PQsocket(conn_), events, 0};
        const int ready = poll(&socket, 1, static_cast<int>(std::min(left, kWaitSlice).count()));
        if (ready != 0) return true;  // ready, or an error that libpq's next call will report
    }
}

bool ServerConnection::Fail(ServerError error, const std::string& cause, ServerProblem& problem, bool close) {
    problem = {error, cause, ""};
    if (close) Close();
    return false;
}

}  // namespace qr5820
