// The background sender against a real server: each record arrives once at its latest revision, whatever
// happens to the server while radios are being written.

#include "history/server/server_sender.h"
#include "history/server/server_sync.h"
#include "server_fixture.h"

#include <atomic>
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

// Eight radios written at once, phase after phase: each inserts its records and updates them at the write's
// end, telling the sender each time, and the slowest of those calls is kept.
class ParallelWrite {
public:
    static constexpr int kRadios = 8;
    static constexpr int kRecordsPerRadio = 6;

    ParallelWrite(HistoryStore& store, ServerSender& sender) : store_(store), sender_(sender) {}

    void Phase() {
        std::vector<std::thread> radios;
        for (int radio = 0; radio < kRadios; ++radio) {
            radios.emplace_back([this, first = (phases_ * kRadios + radio) * kRecordsPerRadio] {
                for (int n = first; n < first + kRecordsPerRadio; ++n) {
                    HistoryRecord record = SampleRecord(n);
                    record.outcome = RecordOutcome::Running;
                    Timed([&](HistoryProblem& problem) { return store_.Insert(record, problem); });
                    record.revision = 2;
                    record.outcome = RecordOutcome::Completed;
                    Timed([&](HistoryProblem& problem) { return store_.Update(record, problem); });
                }
            });
        }
        for (std::thread& radio : radios) radio.join();
        ++phases_;
    }

    int records() const { return phases_ * kRadios * kRecordsPerRadio; }
    std::chrono::microseconds slowest() const { return std::chrono::microseconds(slowestUs_.load()); }

private:
    template <typename Call>
    void Timed(Call call) {
        const auto start = ServerClock::now();
        HistoryProblem problem;
        EXPECT_TRUE(call(problem)) << HistoryProblemText(problem);
        sender_.Notify();
        const int64_t us =
            std::chrono::duration_cast<std::chrono::microseconds>(ServerClock::now() - start).count();
        for (int64_t seen = slowestUs_; us > seen && !slowestUs_.compare_exchange_weak(seen, us);) {
        }
    }

    HistoryStore& store_;
    ServerSender& sender_;
    int phases_ = 0;
    std::atomic<int64_t> slowestUs_{0};
};

bool Failing(const SenderStatus& status) { return status.failedInRow > 0; }
bool Recovered(const SenderStatus& status) { return status.caughtUp && status.failedInRow == 0; }

// The server hangs, then is stopped, while radios are written: every record arrives once, and no Insert or
// Update (with its Notify) waited for the server, which the sender gives at least its time limit.
TEST_F(ServerTest, ServerHungAndStoppedDuringAParallelWriteGetsEveryRecordOnce) {
    WatchChanges();
    ToldMessages told;
    SenderTiming timing = QuickRetries();
    timing.timeouts = {.connect = 2s, .statement = 2s};
    ServerSender sender(*store, server->Conninfo(), told.Sink(), timing);
    ParallelWrite radios(*store, sender);

    radios.Phase();
    ASSERT_TRUE(sender.WaitFor(Recovered, Deadline())) << told.Text();
    const auto outageStart = ServerClock::now();
    ASSERT_TRUE(server->Freeze());
    radios.Phase();
    EXPECT_TRUE(sender.WaitFor(Failing, Deadline())) << "the hung server went unnoticed; " << told.Text();
    ASSERT_TRUE(server->Thaw());
    ASSERT_TRUE(sender.WaitFor(Recovered, Deadline())) << told.Text();
    ASSERT_TRUE(server->Stop());
    radios.Phase();
    EXPECT_TRUE(sender.WaitFor(Failing, Deadline())) << "the stopped server went unnoticed; " << told.Text();
    ASSERT_TRUE(server->Start());
    const auto outage = ServerClock::now() - outageStart;
    radios.Phase();

    ASSERT_TRUE(sender.WaitFor(Recovered, Deadline())) << told.Text();
    EXPECT_EQ(store->UnsentCount(), 0);
    EXPECT_EQ(LocalRecords(*store).size(), size_t(radios.records()));
    ExpectServerMatches(*store);
    ExpectEachStateAppliedOnce(Applied());
    EXPECT_LT(radios.slowest(), timing.timeouts.connect) << "a write's record waited for the server";
    EXPECT_LT(radios.slowest(), outage);
    RecordProperty("slowest_call_us", std::to_string(radios.slowest().count()));
    const auto messages = told.All();
    ASSERT_FALSE(messages.empty());
    EXPECT_NE(messages.back().find("reachable again"), std::string::npos) << told.Text();
}

struct RefusingServer {
    const char* name;
    const char* password;  // what the bench was given
    const char* database;
    const char* cause;     // in the server's words
    const char* fix;       // what the shop then does on the server
};

void PrintTo(const RefusingServer& c, std::ostream* out) { *out << c.name; }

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
