// A server that is slow or never answers: the sender gives up at its time limits, says so once, tries
// again, and a Stop ends it by the deadline given.

#include "history/server/server_sender.h"
#include "server_fixture.h"
#include "support/temp_files.h"

#include <libpq-fe.h>

#include <filesystem>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace qr5820::test {
namespace {

using namespace std::chrono_literals;

// A unix socket where a server would be, that takes connections and never says a word.
class SilentServer {
public:
    // Binds the socket as .s.PGSQL.5432 in its own folder, the name libpq looks for when host is a
    // folder and no port is given. listen lets connects complete while nothing is ever read or
    // written, so a client waits for an answer that never comes.
    SilentServer() : folder_(TempPath("silent")) {
        std::filesystem::create_directories(folder_);
        socket_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const std::string path = folder_ + "/.s.PGSQL.5432";
        // Copies at most sun_path less one byte, so the zeroed address keeps a terminator; a
        // longer path would be cut short.
        path.copy(address.sun_path, sizeof address.sun_path - 1);
        ok_ = socket_ >= 0 && bind(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
              listen(socket_, 8) == 0;
    }
    ~SilentServer() { close(socket_); }
    bool ok() const { return ok_; }
    // The password is there so the test can check that no message repeats it.
    std::string Conninfo() const { return "host=" + folder_ + " dbname=history user=bench password=Hush-h4sh"; }

private:
    std::string folder_;
    int socket_ = -1;
    bool ok_ = false;
};

std::unique_ptr<HistoryStore> StoreWithOneRecord() {
    HistoryProblem problem;
    // The check always says the owner runs, so opening never marks the record interrupted.
    auto store = HistoryStore::Open(TempPath("history.sqlite"), problem, [](const ProcessIdentity&) { return true; });
    EXPECT_TRUE(store) << HistoryProblemText(problem);
    if (store) {
        EXPECT_TRUE(store->Insert(SampleRecord(1), problem)) << HistoryProblemText(problem);
    }
    return store;
}

TEST(SilentServerTest, AConnectWithoutAnswerIsGivenUpAndToldOnce) {
    SilentServer silent;
    ASSERT_TRUE(silent.ok());
    auto store = StoreWithOneRecord();
    ASSERT_TRUE(store);
    ToldMessages told;
    SenderTiming timing = QuickRetries();
    timing.timeouts.connect = 200ms;
    ServerSender sender(*store, silent.Conninfo(), told.Sink(), timing);
    // Three failures in a row, yet only one message: the sender tells of an outage once.
    ASSERT_TRUE(sender.WaitFor([](const SenderStatus& s) { return s.failedInRow >= 3; }, Deadline())) << told.Text();
    const auto messages = told.All();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find("cannot connect: no answer in time"), std::string::npos) << messages[0];
    EXPECT_EQ(messages[0].find("Hush-h4sh"), std::string::npos) << messages[0];
    EXPECT_EQ(store->UnsentCount(), 1);
}

TEST(SilentServerTest, StopEndsTheSenderByItsDeadlineInTheMiddleOfAConnect) {
    SilentServer silent;
    ASSERT_TRUE(silent.ok());
    auto store = StoreWithOneRecord();
    ASSERT_TRUE(store);
    SenderTiming timing;
    timing.timeouts.connect = 600s;  // left alone, the connect would wait this long
    ServerSender sender(*store, silent.Conninfo(), [](const std::string&) {}, timing);
    const auto start = ServerClock::now();
    // The deadline is 200 ms; the 30 s bound below only allows for a slow machine and stays far
    // under the 600 s connect.
    sender.Stop(start + 200ms);
    EXPECT_LT(ServerClock::now() - start, 30s);
    EXPECT_EQ(store->UnsentCount(), 1) << "what could not go waits for the next run";
}

TEST_F(ServerTest, StopSendsWhatWaitsBeforeItEnds) {
    SenderTiming timing;
    // An hour between sweeps keeps the sender from finding the records on its own within the test.
    timing.sweep = 1h;
    ServerSender sender(*store, server->Conninfo(), [](const std::string&) {}, timing);
    for (int n = 0; n < 5; ++n) Insert(*store, SampleRecord(n));  // no Notify: only Stop looks again
    sender.Stop(Deadline());
    EXPECT_EQ(store->UnsentCount(), 0);
    ExpectServerMatches(*store);
}

// A table held locked stands in for a server too busy to answer.
TEST_F(ServerTest, AStatementPastItsTimeoutIsGivenUpAndTriedAgain) {
    MakeTables();
    PGconn* holder = PQconnectdb(server->AdminConninfo().c_str());
    // One PQexec runs both statements; with no COMMIT the transaction stays open and holds the
    // lock until the COMMIT below.
    PQclear(PQexec(holder, "BEGIN; LOCK TABLE attempts IN ACCESS EXCLUSIVE MODE"));
    ToldMessages told;
    SenderTiming timing = QuickRetries();
    timing.timeouts.statement = 200ms;
    ServerSender sender(*store, server->Conninfo(), told.Sink(), timing);
    for (int n = 0; n < 3; ++n) {
        Insert(*store, SampleRecord(n));
        sender.Notify();
    }
    ASSERT_TRUE(sender.WaitFor([](const SenderStatus& s) { return s.failedInRow >= 3; }, Deadline())) << told.Text();
    // While the lock is held, nothing has reached the server.
    EXPECT_EQ(sender.status().sent, 0);

    PQclear(PQexec(holder, "COMMIT"));
    PQfinish(holder);
    ASSERT_TRUE(sender.WaitFor([](const SenderStatus& s) { return s.sent == 3; }, Deadline())) << told.Text();
    ExpectServerMatches(*store);
    const auto messages = told.All();
    // Two messages for the whole episode: one when statements time out, and one when the three
    // waiting records go through.
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_NE(messages[0].find("no answer in time"), std::string::npos) << messages[0];
    EXPECT_NE(messages[1].find("reachable again, 3 waiting records sent"), std::string::npos) << messages[1];
}

}  // namespace
}  // namespace qr5820::test
