// The interrupted rule, with the system's own answer to "does that process still run": a running record whose
// owner is gone becomes interrupted when the history is next opened; one whose owner runs, or that belongs
// to another host, stays running.

#include "helper_process.h"
#include "history_fixture.h"

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace qr5820::test {
namespace {

using InterruptedRule = HistoryFixture;

// A process id that no longer runs: a child that has ended and been collected.
int64_t EndedProcessId() {
    const pid_t child = fork();
    if (child == 0) _exit(0);
    waitpid(child, nullptr, 0);
    return child;
}

HistoryRecord Find(const std::vector<HistoryRecord>& records, const std::string& id) {
    for (const HistoryRecord& record : records) {
        if (record.id == id) return record;
    }
    ADD_FAILURE() << "no record " << id;
    return {};
}

TEST_F(InterruptedRule, AWriterKilledInTheMiddleLeavesAnInterruptedRecordWithItsLastBlock) {
    HelperProcess writer({"die", path_, "311"});
    writer.Wait();
    ASSERT_TRUE(writer.killedBy(SIGKILL)) << writer.output();
    const std::string id = writer.output().substr(0, writer.output().find('\n'));

    auto store = OpenStore();
    ASSERT_TRUE(store);
    const HistoryRecord record = Find(AllRecords(*store), id);
    EXPECT_EQ(record.outcome, RecordOutcome::Interrupted);
    EXPECT_EQ(record.lastBlock, 311);
    EXPECT_TRUE(record.flashTouched);
    EXPECT_EQ(record.endedMs, 0);
    EXPECT_EQ(record.revision, 2);  // a server hears of it
    EXPECT_EQ(store->UnsentCount(), 1);
}

TEST_F(InterruptedRule, OnlyRecordsOfGoneProcessesOfThisHostAreInterrupted) {
    const ProcessIdentity self = ThisProcess();
    struct Case {
        const char* name;
        ProcessIdentity owner;
        RecordOutcome after;
    };
    const int64_t ended = EndedProcessId();
    const Case cases[] = {
        {"owner ended",                     {self.host, ended, 0},                      RecordOutcome::Interrupted},
        {"process id taken by another one", {self.host, self.pid, self.startTime + 1},  RecordOutcome::Interrupted},
        {"owner still running",             self,                                       RecordOutcome::Running},
        {"owner of another host",           {self.host + "-other", ended, 0},           RecordOutcome::Running},
    };
    {
        auto store = OpenStore();
        ASSERT_TRUE(store);
        for (const Case& c : cases) {
            HistoryRecord record = RunningRecord();
            record.id = c.name;  // ids are only unique texts to the store
            record.owner = c.owner;
            HistoryProblem problem;
            ASSERT_TRUE(store->Insert(record, problem)) << HistoryProblemText(problem);
        }
    }
    auto store = OpenStore();
    ASSERT_TRUE(store);
    const auto records = AllRecords(*store);
    for (const Case& c : cases) EXPECT_EQ(Find(records, c.name).outcome, c.after) << c.name;
    // A second look changes nothing more.
    EXPECT_EQ(store->MarkInterrupted(), 0);
}

// The rule as the store applies it at any time, with the check it was given.
TEST_F(InterruptedRule, MarkInterruptedAppliesTheGivenCheckToRunningRecordsOnly) {
    auto store = OpenStore([](const ProcessIdentity&) { return true; });
    ASSERT_TRUE(store);
    HistoryRecord running = RunningRecord();
    HistoryRecord completed = RunningRecord();
    completed.outcome = RecordOutcome::Completed;
    HistoryProblem problem;
    ASSERT_TRUE(store->Insert(running, problem));
    ASSERT_TRUE(store->Insert(completed, problem));
    EXPECT_EQ(store->MarkInterrupted(), 0);

    store.reset();
    store = OpenStore([](const ProcessIdentity&) { return false; });
    ASSERT_TRUE(store);
    const auto records = AllRecords(*store);
    EXPECT_EQ(Find(records, running.id).outcome, RecordOutcome::Interrupted);
    EXPECT_EQ(Find(records, completed.id).outcome, RecordOutcome::Completed);
}

}  // namespace
}  // namespace qr5820::test
