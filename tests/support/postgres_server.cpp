/*
 * Builds, runs and tears down a private PostgreSQL cluster for one test. The constructor finds the
 * newest installed binaries and takes a temporary folder, handed to an unprivileged user when
 * running as root. It then forks a watchdog that cleans up once its pipe closes, runs initdb or
 * copies a cached stopped cluster, points the socket at the folder and starts the server. Every
 * program runs through Control, which forks, becomes the cluster's user and appends output to
 * commands.log. A failing step leaves its reason in problem_, and ok() holds only while that is
 * empty.
 */
#include "support/postgres_server.h"

#include <libpq-fe.h>

#include <algorithm>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <grp.h>
#include <pwd.h>
#include <sstream>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

namespace qr5820::test {
namespace {

// The superuser name given to initdb. The access rules below trust it on the socket without a
// password.
constexpr const char* kAdmin = "admin";
// Whoever runs the server when the tests run as root: a user that exists everywhere and owns nothing.
constexpr const char* kUnprivilegedUser = "nobody";

// Quick to start and to write: this cluster holds nothing worth a sync.
constexpr const char* kSettings = R"(
listen_addresses = ''
fsync = off
synchronous_commit = off
full_page_writes = off
shared_buffers = 16MB
max_connections = 40
)";

// Only unix-socket lines exist, and listen_addresses is empty, so nothing listens on TCP. The
// admin is trusted, and every other role must pass scram-sha-256.
constexpr const char* kAccess = R"(
local all admin trust
local all all   scram-sha-256
)";

// Single-quotes text for /bin/sh, closing and reopening the quotes around each embedded quote:
// it's becomes 'it'\''s'.
std::string ShellQuoted(const std::string& text) {
    std::string out = "'";
    for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// The child's side of running a program as the cluster's user: only calls that are safe after fork.
[[noreturn]] void BecomeAndExec(bool asOtherUser, unsigned user, unsigned group, const char* folder,
                                const char* log, char* const* argv) {
    // Groups are dropped and set before the user, since after setuid gives up root the other two
    // calls would fail. Exit 126 marks a failure before exec, 127 a failed exec.
    if (asOtherUser && (setgroups(0, nullptr) != 0 || setgid(group) != 0 || setuid(user) != 0)) _exit(126);
    if (chdir(folder) != 0) _exit(126);
    if (log) {
        const int out = open(log, O_WRONLY | O_CREAT | O_APPEND, 0600);
        if (out >= 0) {
            dup2(out, STDOUT_FILENO);
            dup2(out, STDERR_FILENO);
        }
    }
    execv(argv[0], argv);
    _exit(127);
}

// Doubles each single quote, so a'b becomes 'a''b'. Used for the password in CREATE ROLE.
std::string SqlQuoted(const std::string& text) {
    std::string out = "'";
    for (char c : text) out += c == '\'' ? std::string("''") : std::string(1, c);
    return out + "'";
}

}  // namespace

std::string PostgresServer::BinaryFolder() {
    std::vector<std::filesystem::path> found;
    std::error_code ignored;
    // A missing /usr/lib/postgresql sets the error code and yields an empty loop instead of
    // throwing.
    for (const auto& entry : std::filesystem::directory_iterator("/usr/lib/postgresql", ignored)) {
        const auto bin = entry.path() / "bin";
        if (std::filesystem::exists(bin / "initdb") && std::filesystem::exists(bin / "pg_ctl")) found.push_back(bin);
    }
    if (found.empty()) return "";
    // The newest by its number: 9.6 < 15 < 16.
    return std::max_element(found.begin(), found.end(), [](const auto& a, const auto& b) {
               // Compared as numbers, not text; as text, "9.6" would sort after "16".
               return std::stod(a.parent_path().filename()) < std::stod(b.parent_path().filename());
           })->string();
}

PostgresServer::PostgresServer() : PostgresServer(Origin::Copy) {}

PostgresServer::PostgresServer(Origin origin) : binaries_(BinaryFolder()) {
    if (binaries_.empty()) {
        problem_ = "PostgreSQL is not installed (no /usr/lib/postgresql/*/bin/initdb; scripts/install-deps has it)";
        return;
    }
    // Steps run in order and stop at the first failure. The watchdog is started before any cluster
    // exists, so even a half-made one is removed.
    if (!TakeFolder() || !StartWatchdog() || !(origin == Origin::Fresh ? MakeCluster() : CopyCluster())) return;
    // Points the socket at the temporary folder, which host= in both connection strings names.
    std::ofstream(folder_ + "/data/postgresql.conf", std::ios::app)
        << "unix_socket_directories = '" << folder_ << "'\n";
    if (!Start()) {
        problem_ = "the server did not start:\n" + LogTail();
        return;
    }
    std::string error;
    // Only a fresh cluster needs the role and database. A copy already carries them from the
    // cluster it was made from.
    if (origin == Origin::Fresh &&
        (!Admin(std::string("CREATE ROLE ") + kRole + " LOGIN PASSWORD " + SqlQuoted(kPassword), nullptr,
                "postgres", &error) ||
         !Admin(std::string("CREATE DATABASE ") + kDatabase + " OWNER " + kRole, nullptr, "postgres", &error))) {
        problem_ = "cannot make the role and database: " + error;
    }
}

bool PostgresServer::TakeFolder() {
    // In memory where there is a tmpfs: a cluster written to a busy disk takes seconds to copy.
    const bool inMemory = access("/dev/shm", W_OK | X_OK) == 0;
    std::string pattern = inMemory ? "/dev/shm/qr5820-pg-XXXXXX" : "/tmp/qr5820-pg-XXXXXX";
    if (!mkdtemp(pattern.data())) {
        problem_ = "cannot make a temporary folder";
        return false;
    }
    folder_ = pattern;
    // Not root: the folder stays this user's, and the server runs as this user.
    if (geteuid() != 0) return true;
    const passwd* user = getpwnam(kUnprivilegedUser);
    if (!user) {
        problem_ = std::string("running as root, and there is no user \"") + kUnprivilegedUser + "\" to run the server";
        return false;
    }
    user_ = user->pw_uid;
    group_ = user->pw_gid;
    asOtherUser_ = true;
    if (chown(folder_.c_str(), user_, group_) != 0) {
        problem_ = "cannot hand " + folder_ + " to " + kUnprivilegedUser;
        return false;
    }
    return true;
}

bool PostgresServer::StartWatchdog() {
    // When the pipe closes (this object ends, or the process dies), the watchdog stops the server and
    // removes the folder. Everything it runs is prepared before the fork.
    std::string shell = "/bin/sh", dashC = "-c";
    // A frozen server is let go on first, or it would not hear the stop.
    const std::string data = ShellQuoted(folder_ + "/data");
    // Reads the postmaster's pid, continues it and its children in case they are frozen, stops the
    // server in immediate mode and waits. It then removes the whole folder. Every path is
    // shell-quoted.
    std::string script = "pid=$(head -n 1 " + data + "/postmaster.pid 2>/dev/null) && " +
                         "kill -CONT $pid $(ps -o pid= --ppid $pid) 2>/dev/null; " + ShellQuoted(binaries_ + "/pg_ctl") +
                         " -D " + data + " stop -m immediate -w >/dev/null 2>&1; rm -rf " + ShellQuoted(folder_);
    char* const argv[] = {shell.data(), dashC.data(), script.data(), nullptr};
    int ends[2];
    // O_CLOEXEC keeps the write end out of programs exec'd later, such as the server, which would
    // otherwise hold the pipe open and leave the watchdog waiting forever.
    if (pipe2(ends, O_CLOEXEC) != 0) {
        problem_ = "cannot make the watchdog's pipe";
        return false;
    }
    watchdog_ = fork();
    // The child closes its own write end, or read would never see end of file. It then blocks
    // until the destructor closes watchdogPipe_ or the test process exits, and starts from /
    // rather than the folder it deletes.
    if (watchdog_ == 0) {
        close(ends[1]);
        char byte;
        while (read(ends[0], &byte, 1) != 0) {
        }
        BecomeAndExec(asOtherUser_, user_, group_, "/", nullptr, argv);
    }
    close(ends[0]);
    watchdogPipe_ = ends[1];
    return watchdog_ > 0;
}

bool PostgresServer::MakeCluster() {
    // --no-sync and 1 MB WAL segments keep the cluster small and quick to make. The trust given
    // here is replaced by kAccess just below.
    if (!Control({binaries_ + "/initdb", "-D", folder_ + "/data", "-U", kAdmin, "-A", "trust", "-E", "UTF8",
                  "--no-locale", "--no-sync", "--no-instructions", "--wal-segsize=1"})) {
        problem_ = "initdb failed:\n" + LogTail();
        return false;
    }
    std::ofstream(folder_ + "/data/postgresql.conf", std::ios::app) << kSettings;
    // Truncates, so only the two kAccess rules remain.
    std::ofstream(folder_ + "/data/pg_hba.conf", std::ios::trunc) << kAccess;
    return true;
}

// initdb takes seconds on a busy machine: the first test of a build makes a cluster with the role and the
// database and keeps its stopped data folder; every test starts from a copy of it.
bool PostgresServer::CopyCluster() {
    namespace fs = std::filesystem;
    // Keys the cache by the major version folder, e.g. 16 from /usr/lib/postgresql/16/bin, so
    // clusters of different versions never mix.
    const std::string major = fs::path(binaries_).parent_path().filename().string();
    const std::string cache = std::string(QR5820_POSTGRES_CACHE) + "-" + major;
    // The exclusive lock serialises test processes of one build: the first makes the cache, and
    // the rest wait and then copy.
    const int lock = open((cache + ".lock").c_str(), O_CREAT | O_RDWR | O_CLOEXEC, 0600);
    if (lock < 0 || flock(lock, LOCK_EX) != 0) {
        problem_ = "cannot lock " + cache + ".lock";
        if (lock >= 0) close(lock);
        return false;
    }
    std::error_code error;
    // The ready marker is written last, so a cache left half-made by an earlier crash is rebuilt
    // from scratch.
    if (!fs::exists(cache + "/ready")) {
        // A nested server with its own folder and watchdog. It is stopped so its data folder is
        // consistent to copy, and its folder is removed when it leaves this block.
        PostgresServer fresh(Origin::Fresh);
        if (!fresh.ok() || !fresh.Stop()) problem_ = fresh.ok() ? "cannot stop the first cluster" : fresh.problem();
        fs::remove_all(cache, error);
        fs::create_directories(cache, error);
        if (ok()) fs::copy(fresh.folder_ + "/data", cache + "/data", fs::copy_options::recursive, error);
        if (ok() && !error) std::ofstream(cache + "/ready") << "a stopped cluster to copy\n";
    }
    // Closing the descriptor releases the lock for the next process.
    close(lock);
    if (!ok()) return false;
    fs::copy(cache + "/data", folder_ + "/data", fs::copy_options::recursive, error);
    // The server refuses a data folder that others can access, so the copy is narrowed to
    // owner-only.
    fs::permissions(folder_ + "/data", fs::perms::owner_all, error);
    if (error) {
        problem_ = "cannot copy " + cache + "/data: " + error.message();
        return false;
    }
    if (asOtherUser_) {
        // lchown changes links themselves, not their targets. The iterator does not list its root,
        // so data/ is handed over separately after the loop.
        for (const auto& entry : fs::recursive_directory_iterator(folder_ + "/data")) {
            if (lchown(entry.path().c_str(), user_, group_) != 0) problem_ = "cannot hand over " + entry.path().string();
        }
        if (lchown((folder_ + "/data").c_str(), user_, group_) != 0) problem_ = "cannot hand " + folder_ + "/data over";
    }
    return ok();
}

// Thaws first, so a frozen server can hear the stop. Closing the pipe wakes the watchdog, and
// waiting for it means the server is down and the folder gone when this returns. Without a
// watchdog, the folder is removed here.
PostgresServer::~PostgresServer() {
    if (frozen_) Thaw();
    if (watchdogPipe_ >= 0) close(watchdogPipe_);
    if (watchdog_ > 0) {
        int status = 0;
        waitpid(watchdog_, &status, 0);
    } else if (!folder_.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
}

bool PostgresServer::Stop() {
    // Fast mode ends open connections. -w returns only once the server is down.
    return Control({binaries_ + "/pg_ctl", "-D", folder_ + "/data", "stop", "-m", "fast", "-w"});
}

bool PostgresServer::Start() {
    // -w waits up to 60 seconds for the server to accept connections. Its log goes to server.log,
    // which LogTail reads.
    return Control({binaries_ + "/pg_ctl", "-D", folder_ + "/data", "-l", folder_ + "/server.log", "start", "-w",
                    "-t", "60"});
}

// Arguments are copied because execv takes non-const char*. The pointer array is built before
// fork, so the child only has to switch user and exec. Success means a normal exit with status 0;
// a signal, a failed fork or a failed exec (126 or 127) all give false.
bool PostgresServer::Control(const std::vector<std::string>& arguments) {
    std::vector<std::string> copies = arguments;
    std::vector<char*> argv;
    for (std::string& argument : copies) argv.push_back(argument.data());
    argv.push_back(nullptr);
    const std::string log = folder_ + "/commands.log";
    const pid_t child = fork();
    if (child == 0) BecomeAndExec(asOtherUser_, user_, group_, folder_.c_str(), log.c_str(), argv.data());
    int status = 0;
    return child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool PostgresServer::Freeze() {
    frozen_ = SignalAll(SIGSTOP);
    return frozen_;
}

bool PostgresServer::Thaw() {
    // frozen_ stays set when SIGCONT could not be sent, so the destructor tries again.
    frozen_ = !SignalAll(SIGCONT);
    return !frozen_;
}

// The postmaster (the first line of postmaster.pid), then its children, which it would otherwise start anew.
bool PostgresServer::SignalAll(int signal) const {
    std::ifstream pidFile(folder_ + "/data/postmaster.pid");
    pid_t postmaster = 0;
    // A missing or unreadable pid file means no server is running, and nothing is signalled.
    if (!(pidFile >> postmaster) || postmaster <= 0 || kill(postmaster, signal) != 0) return false;
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", ignored)) {
        std::ifstream stat(entry.path() / "stat");
        std::string line;
        if (!std::getline(stat, line)) continue;
        // pid (name) state ppid ...: the name may hold spaces, so read after its closing parenthesis.
        std::istringstream rest(line.substr(line.rfind(')') + 1));
        char state;
        pid_t parent = 0;
        // Only direct children of the postmaster are signalled; the /proc entry's name is the
        // child's pid. Entries that are not processes have no stat file and were skipped at
        // getline.
        if (rest >> state >> parent && parent == postmaster) kill(std::stoi(entry.path().filename()), signal);
    }
    return true;
}

std::string PostgresServer::Conninfo(const std::string& password, const std::string& database) const {
    std::string quoted;
    // Inside a quoted libpq value, single quotes and backslashes are escaped with a backslash, so
    // a password holding ' or ; keeps its meaning.
    for (char c : password) quoted += (c == '\'' || c == '\\') ? std::string("\\") + c : std::string(1, c);
    // A host beginning with / makes libpq use the unix socket in that folder.
    return "host=" + folder_ + " dbname=" + database + " user=" + kRole + " password='" + quoted + "'";
}

std::string PostgresServer::AdminConninfo(const std::string& database) const {
    return "host=" + folder_ + " dbname=" + database + " user=" + kAdmin;
}

bool PostgresServer::Admin(const std::string& sql, std::vector<std::vector<std::string>>* rows,
                           const std::string& database, std::string* error) const {
    PGconn* conn = PQconnectdb(AdminConninfo(database).c_str());
    // A failed connection yields no result and counts as a fatal error; PQerrorMessage then
    // carries the connection's reason.
    PGresult* result = PQstatus(conn) == CONNECTION_OK ? PQexec(conn, sql.c_str()) : nullptr;
    const ExecStatusType status = result ? PQresultStatus(result) : PGRES_FATAL_ERROR;
    const bool done = status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK;
    if (!done && error) *error = PQerrorMessage(conn);
    if (done && rows) {
        // rows is replaced only on success and left as it was after an error.
        rows->clear();
        for (int row = 0; row < PQntuples(result); ++row) {
            auto& values = rows->emplace_back();
            for (int column = 0; column < PQnfields(result); ++column) {
                values.emplace_back(PQgetvalue(result, row, column));
            }
        }
    }
    PQclear(result);
    // The connection is finished even when it never opened, which libpq needs to free it.
    PQfinish(conn);
    return done;
}

std::string PostgresServer::LogTail() const {
    std::ostringstream text;
    for (const char* name : {"/commands.log", "/server.log"}) {
        std::ifstream log(folder_ + name);
        std::vector<std::string> lines;
        for (std::string line; std::getline(log, line);) lines.push_back(line);
        // Keeps the last 20 lines of each log, commands first, then the server's own.
        for (size_t i = lines.size() > 20 ? lines.size() - 20 : 0; i < lines.size(); ++i) text << lines[i] << "\n";
    }
    return text.str();
}

}  // namespace qr5820::test
