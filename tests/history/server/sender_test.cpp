// The background sender against a real server: each record arrives once at its latest revision, whatever
// happens to the server while radios are being written.

#include "history/server/server_sender.h"
#include "history/server/server_sync.h"
#include "server_fixture.h"

#include <atomic>
#include <barrier>
#include <thread>

namespace qr5820::test {
namespace {

using namespace std::chrono_literals;

bool CaughtUp(const SenderStatus& status) { return status.caughtUp; }

// Every revision the server applied to a record came once and in rising order: nothing went twice.
void ExpectEachStateAppliedOnce(const std::map<std::string, std::vector<int64_t>>& applied) {
    for (const auto& [id, revisions] : applied) {
        for (size_t i = 1; i < revisions.size(); ++i) {
            EXPECT_LT(revisions[i - 1], revisions[i]) << id << " was applied again at revision " << revisions[i];
        }
    }
}

TEST_F(ServerTest, RecordsArriveOnceAtTheirLatestRevisionHoweverOftenSent) {
    WatchChanges();
    for (int n = 0; n < 30; ++n) Insert(*store, SampleRecord(n));
    for (int n = 0; n < 30; n += 3) {
        HistoryRecord later = SampleRecord(n);
        for (int revision = 2; revision <= 3; ++revision) {
            later.revision = revision;
            later.lastBlock += 100;
            Update(*store, later);
        }
    }
    ToldMessages told;
    ServerSender sender(*store, server->Conninfo(), told.Sink());
    sender.Notify();
    ASSERT_TRUE(sender.WaitFor(CaughtUp, Deadline())) << told.Text();
    EXPECT_EQ(store->UnsentCount(), 0);
    ExpectServerMatches(*store);
    const auto appliedOnce = Applied();

    // The same records again, from another bench's file: one at the same revision, one older than the
    // server's, one newer. Only the newer one changes anything.
    auto other = OpenStore("other-bench.sqlite");
    ASSERT_TRUE(other);
    HistoryRecord same = SampleRecord(1), older = SampleRecord(3), newer = SampleRecord(4);
    newer.revision = 2;
    for (const HistoryRecord& record : {same, older, newer}) Insert(*other, record);
    std::string error;
    EXPECT_EQ(SyncNow(*other, server->Conninfo(), error), 3) << error;
    EXPECT_EQ(SyncNow(*other, server->Conninfo(), error), 0) << "marked sent, nothing waits: " << error;

    auto expected = appliedOnce;
    expected[newer.id].push_back(2);
    EXPECT_EQ(Applied(), expected);
    EXPECT_EQ(ServerRevisions()[older.id], 3);
    EXPECT_TRUE(told.All().empty());
}

// Eight radios being written while the server goes down and comes back: every record arrives once, and no
// Insert or Update waited for the server.
TEST_F(ServerTest, ServerStoppedDuringAParallelWriteGetsEveryRecordOnce) {
    constexpr int kRadios = 8;
    constexpr int kRecordsPerPhase = 6;
    constexpr int kPhases = 3;  // server up, server down, server up again
    WatchChanges();
    ToldMessages told;
    ServerSender sender(*store, server->Conninfo(), told.Sink(), QuickRetries());

    std::atomic<int64_t> slowestCallUs{0};
    std::barrier phaseEnd(kRadios + 1), phaseStart(kRadios + 1);
    std::vector<std::thread> radios;
    for (int radio = 0; radio < kRadios; ++radio) {
        radios.emplace_back([&, radio] {
            const auto timed = [&](auto call) {
                const auto start = ServerClock::now();
                call();
                sender.Notify();
                const auto us = std::chrono::duration_cast<std::chrono::microseconds>(ServerClock::now() - start);
                for (int64_t seen = slowestCallUs; us.count() > seen && !slowestCallUs.compare_exchange_weak(seen, us.count());) {
                }
            };
            for (int phase = 0; phase < kPhases; ++phase) {
                phaseStart.arrive_and_wait();
                for (int i = 0; i < kRecordsPerPhase; ++i) {
                    HistoryRecord record = SampleRecord((phase * kRadios + radio) * kRecordsPerPhase + i);
                    HistoryProblem problem;
                    timed([&] { EXPECT_TRUE(store->Insert(record, problem)) << HistoryProblemText(problem); });
                    record.revision = 2;  // the write's end
                    record.outcome = RecordOutcome::Completed;
                    timed([&] { EXPECT_TRUE(store->Update(record, problem)) << HistoryProblemText(problem); });
                }
                phaseEnd.arrive_and_wait();
            }
        });
    }

    phaseStart.arrive_and_wait();
    phaseEnd.arrive_and_wait();
    const auto outageStart = ServerClock::now();
    ASSERT_TRUE(server->Stop());
    phaseStart.arrive_and_wait();
    phaseEnd.arrive_and_wait();
    EXPECT_TRUE(sender.WaitFor([](const SenderStatus& s) { return s.failedInRow > 0; }, Deadline()))
        << "the sender never noticed the server was down; " << told.Text();
    ASSERT_TRUE(server->Start());
    const auto outage = ServerClock::now() - outageStart;
    phaseStart.arrive_and_wait();
    phaseEnd.arrive_and_wait();
    for (std::thread& radio : radios) radio.join();

    ASSERT_TRUE(sender.WaitFor([&](const SenderStatus& s) { return s.caughtUp && s.failedInRow == 0; },
                               Deadline())) << told.Text();
    EXPECT_EQ(store->UnsentCount(), 0);
    EXPECT_EQ(LocalRecords(*store).size(), size_t{kRadios * kRecordsPerPhase * kPhases});
    ExpectServerMatches(*store);
    ExpectEachStateAppliedOnce(Applied());
    const auto outageUs = std::chrono::duration_cast<std::chrono::microseconds>(outage).count();
    EXPECT_LT(slowestCallUs.load(), outageUs) << "a write's record waited for the server";
    RecordProperty("slowest_call_us", std::to_string(slowestCallUs.load()));
    RecordProperty("outage_us", std::to_string(outageUs));
    const auto messages = told.All();
    ASSERT_FALSE(messages.empty());
    EXPECT_NE(messages.back().find("reachable again"), std::string::npos) << messages.back();
}

struct RefusingServer {
    const char* name;
    const char* password;  // what the bench was given
    const char* database;
    const char* cause;     // in the server's words
    const char* fix;       // what the shop then does on the server
};

class RefusingServerTest : public ServerTest, public ::testing::WithParamInterface<RefusingServer> {};

// The message comes once however often the sender tries, names no password, and the writes go on; once the
// server is put right, what waited goes.
TEST_P(RefusingServerTest, ToldOnceWithoutThePasswordWhileTheWritesGoOn) {
    const RefusingServer& c = GetParam();
    ToldMessages told;
    ServerSender sender(*store, server->Conninfo(c.password, c.database), told.Sink(), QuickRetries());
    for (int n = 0; n < 10; ++n) {
        Insert(*store, SampleRecord(n));
        sender.Notify();
    }
    ASSERT_TRUE(sender.WaitFor([](const SenderStatus& s) { return s.failedInRow >= 5; }, Deadline())) << told.Text();
    EXPECT_EQ(LocalRecords(*store).size(), 10u);

    const auto messages = told.All();
    ASSERT_EQ(messages.size(), 1u) << messages.back();
    EXPECT_EQ(messages[0].rfind("history server ", 0), 0u) << messages[0];
    EXPECT_NE(messages[0].find(c.cause), std::string::npos) << messages[0];
    EXPECT_EQ(messages[0].find(c.password), std::string::npos) << messages[0];
    EXPECT_NE(messages[0].find("password=********"), std::string::npos) << messages[0];

    std::string error;
    ASSERT_TRUE(server->Admin(c.fix, nullptr, "postgres", &error)) << error;
    sender.Notify();
    ASSERT_TRUE(sender.WaitFor([](const SenderStatus& s) { return s.sent == 10; }, Deadline())) << told.Text();
    EXPECT_EQ(store->UnsentCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RefusingServerTest,
    ::testing::Values(
        RefusingServer{"WrongPassword", "Wr0ng;pass'word", PostgresServer::kDatabase,
                       "password authentication failed", "ALTER ROLE bench PASSWORD 'Wr0ng;pass''word'"},
        RefusingServer{"UnknownDatabase", PostgresServer::kPassword, "nowhere", "database \"nowhere\" does not exist",
                       "CREATE DATABASE nowhere OWNER bench"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace qr5820::test
