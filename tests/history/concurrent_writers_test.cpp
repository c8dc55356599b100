// One history file, several writers at once: two stores of this process, each with two threads, and a second
// process, all starting on a file that does not exist yet. Every record is there once.

#include "helper_process.h"
#include "history_fixture.h"

#include <map>
#include <set>
#include <thread>

namespace qr5820::test {
namespace {

// Five writers of 40 records each, so the file must end with 200 records.
constexpr int kRecordsPerWriter = 40;

using ConcurrentWriters = HistoryFixture;

TEST_F(ConcurrentWriters, NoRecordIsLostOrDuplicated) {
    // The other process starts first and inserts its records while this process's threads run, all
    // against the same path.
    HelperProcess otherProcess({"insert", path_, "other process", std::to_string(kRecordsPerWriter)});

    // Slots 0 and 1 belong to each store's own thread, and slots 2 and 3 to their partners. An
    // empty failure string means that writer had no error.
    std::vector<std::vector<std::string>> ids(4);
    std::vector<std::string> failures(4);
    {
        std::vector<std::thread> writers;
        for (int store = 0; store < 2; ++store) {
            writers.emplace_back([&, store] {
                HistoryProblem problem;
                // Each of the two threads opens its own store on the file, so two connections in
                // this process compete with the other process.
                auto shared = HistoryStore::Open(path_, problem);
                if (!shared) {
                    failures[store] = HistoryProblemText(problem);
                    return;
                }
                // A second thread on the same store: one connection serves both.
                std::thread partner([&, store] {
                    HistoryProblem mine;
                    for (int i = 0; i < kRecordsPerWriter; ++i) {
                        // Every writer builds records from the same indexes 0 to 39, yet the id
                        // check below requires each record to get its own id.
                        HistoryRecord record = RunningRecord(i);
                        if (!shared->Insert(record, mine)) failures[store + 2] = HistoryProblemText(mine);
                        ids[store + 2].push_back(record.id);
                    }
                });
                for (int i = 0; i < kRecordsPerWriter; ++i) {
                    HistoryRecord record = RunningRecord(i);
                    if (!shared->Insert(record, problem)) failures[store] = HistoryProblemText(problem);
                    ids[store].push_back(record.id);
                    // The update to Completed runs while the partner is inserting through the same
                    // store, so inserts and updates interleave on one connection.
                    record.outcome = RecordOutcome::Completed;
                    if (!shared->Update(record, problem)) failures[store] = HistoryProblemText(problem);
                }
                // The partner uses `shared` by reference, so it is joined before the store is
                // destroyed at the end of this lambda.
                partner.join();
            });
        }
        for (auto& writer : writers) writer.join();
    }
    // The helper's output is drained and its exit status collected only after this process's
    // writers have finished.
    otherProcess.Wait();
    ASSERT_TRUE(otherProcess.exitedWith(0));
    for (const std::string& failure : failures) EXPECT_EQ(failure, "");

    auto store = OpenStore();
    ASSERT_TRUE(store);
    const auto records = AllRecords(*store);
    std::set<std::string> stored;
    std::map<std::string, int> batches;
    for (const HistoryRecord& record : records) {
        stored.insert(record.id);
        // The other process labels its records with the batch "other process", so counting batches
        // shows all 40 of its records arrived.
        ++batches[record.batch];
    }
    EXPECT_EQ(records.size(), 5u * kRecordsPerWriter);
    // Equal sizes mean no id appears twice in the file.
    EXPECT_EQ(stored.size(), records.size());
    EXPECT_EQ(batches["other process"], kRecordsPerWriter);
    for (const auto& writer : ids) {
        for (const std::string& id : writer) EXPECT_EQ(stored.count(id), 1u) << id;
    }
}

}  // namespace
}  // namespace qr5820::test
