#pragma once
// A PostgreSQL server of a test's own: a cluster in a temporary folder (in memory where /dev/shm is), listening
// only on a unix socket in that folder, run by an unprivileged user when the test runs as root (the server
// refuses root). The build's first cluster is made by initdb and kept stopped in the build folder; every other
// starts from a copy of it. Stopped and removed with the object, and by a watchdog process when the test
// process dies first.

#include <string>
#include <vector>

namespace qr5820::test {

class PostgresServer {
public:
    // The role that tests connect as, with a password (scram-sha-256), and the database it owns.
    static constexpr const char* kRole = "bench";
    static constexpr const char* kPassword = "Pa55-w0rd;'quoted";
    static constexpr const char* kDatabase = "history";

    // The folder of initdb and pg_ctl (the newest installed), or empty when PostgreSQL is not installed.
    static std::string BinaryFolder();

    // Makes and starts the cluster; ok() tells whether it did, problem() why not (with the server's log).
    PostgresServer();
    ~PostgresServer();
    PostgresServer(const PostgresServer&) = delete;
    PostgresServer& operator=(const PostgresServer&) = delete;

    bool ok() const { return problem_.empty(); }
    const std::string& problem() const { return problem_; }

    // pg_ctl stop (fast: connections are ended) and start; each returns once done.
    bool Stop();
    bool Start();

    // Every process of the server stopped (SIGSTOP) or let go on: it takes connections and answers none, as
    // a server behind a broken network would.
    bool Freeze();
    bool Thaw();

    // A connection string for the role; another password or database for the cases that need one.
    std::string Conninfo(const std::string& password = kPassword, const std::string& database = kDatabase) const;

    // The administrator's connection string (no password: trusted on the socket).
    std::string AdminConninfo(const std::string& database = kDatabase) const;

    // Runs a statement as the cluster's administrator (no password); the rows as text. False on an error,
    // which goes to `error` when given.
    bool Admin(const std::string& sql, std::vector<std::vector<std::string>>* rows = nullptr,
               const std::string& database = kDatabase, std::string* error = nullptr) const;

private:
    enum class Origin { Fresh, Copy };  // initdb, or a copy of the build's first cluster
    explicit PostgresServer(Origin origin);
    bool TakeFolder();
    bool StartWatchdog();
    bool MakeCluster();
    bool CopyCluster();
    bool Control(const std::vector<std::string>& arguments);
    std::string LogTail() const;
    bool SignalAll(int signal) const;

    std::string binaries_;
    std::string folder_;  // the temporary folder: data/, the socket, the logs
    unsigned user_ = 0, group_ = 0;
    bool asOtherUser_ = false;
    bool frozen_ = false;
    int watchdog_ = -1;       // pid
    int watchdogPipe_ = -1;   // closing it tells the watchdog to stop and remove the cluster
    std::string problem_;
};

}  // namespace qr5820::test
