// Records in and out of the file: every field as given, updates by id, the revision that tells a server what is
// new, and the outbox that a sender empties.

#include "history_fixture.h"

#include <regex>
#include <set>

namespace qr5820::test {
namespace {

using StoreRecords = HistoryFixture;

// The record is inserted, the store is closed and reopened, and every column read back must match
// what was given, so a field lost or altered on the way to the file or back fails here.
TEST_F(StoreRecords, EveryFieldComesBackAsGivenHostileTextIncluded) {
    auto store = OpenStore();
    ASSERT_TRUE(store);
    const HistoryRecord record = FullRecord();
    HistoryProblem problem;
    ASSERT_TRUE(store->Insert(record, problem)) << HistoryProblemText(problem);

    // A second connection reads what the first committed.
    store.reset();
    store = OpenStore();
    ASSERT_TRUE(store);
    const auto records = AllRecords(*store);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(ColumnTexts(records[0]), ColumnTexts(record));
}

// There are 3 kinds and 7 outcomes, giving 21 records, one per pair. Each name must map back to
// its value, and the 21 "kind/outcome" names must be distinct.
TEST_F(StoreRecords, EveryKindAndOutcomeKeepsItsName) {
    auto store = OpenStore();
    ASSERT_TRUE(store);
    const RecordKind kinds[] = {RecordKind::Write, RecordKind::Info, RecordKind::Refusal};
    const RecordOutcome outcomes[] = {RecordOutcome::Running,  RecordOutcome::Completed, RecordOutcome::Failed,
                                      RecordOutcome::Canceled, RecordOutcome::Abandoned, RecordOutcome::Refused,
                                      RecordOutcome::Interrupted};
    std::set<std::string> names;
    int64_t started = 1;
    for (RecordKind kind : kinds) {
        for (RecordOutcome outcome : outcomes) {
            // started++ gives each record its own start time of 1, 2, 3 and so on.
            HistoryRecord record = RunningRecord(started++);
            record.kind = kind;
            record.outcome = outcome;
            HistoryProblem problem;
            ASSERT_TRUE(store->Insert(record, problem)) << HistoryProblemText(problem);
            EXPECT_EQ(RecordKindNamed(RecordKindName(kind)), kind);
            EXPECT_EQ(RecordOutcomeNamed(RecordOutcomeName(outcome)), outcome);
            names.insert(std::string(RecordKindName(kind)) + "/" + RecordOutcomeName(outcome));
        }
    }
    // If two kinds or two outcomes shared a name, the set would hold fewer than 21 entries.
    EXPECT_EQ(names.size(), std::size(kinds) * std::size(outcomes));
    // Each record read back must carry a pair that was written, so kind and outcome survive the
    // file.
    for (const HistoryRecord& record : AllRecords(*store)) {
        EXPECT_EQ(names.count(std::string(RecordKindName(record.kind)) + "/" + RecordOutcomeName(record.outcome)), 1u);
    }
}

// NewRecordId is called 1000 times. Each id must match the pattern, and the set must end with 1000
// entries, so no id repeats within the run.
TEST_F(StoreRecords, NewIdsAreLowercaseVersion4UuidsAndDistinct) {
    // The third group must start with 4 and the fourth with 8, 9, a or b. Uppercase hex fails the
    // match.
    const std::regex uuid("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}");
    std::set<std::string> ids;
    for (int i = 0; i < 1000; ++i) {
        const std::string id = NewRecordId();
        EXPECT_TRUE(std::regex_match(id, uuid)) << id;
        ids.insert(id);
    }
    EXPECT_EQ(ids.size(), 1000u);
}

TEST_F(StoreRecords, AnUpdateReplacesTheRecordWithTheSameId) {
    auto store = OpenStore();
    ASSERT_TRUE(store);
    HistoryRecord running = RunningRecord();
    // A second record shows that the update touches only the record whose id it carries.
    HistoryRecord other = RunningRecord(running.startedMs - 1000);
    HistoryProblem problem;
    ASSERT_TRUE(store->Insert(running, problem));
    ASSERT_TRUE(store->Insert(other, problem));

    HistoryRecord ended = FullRecord();
    ended.id = running.id;
    // The stored revision after the insert is 1. A given revision above the stored one is kept, so
    // ended comes back exactly as written.
    ended.revision = 2;
    ASSERT_TRUE(store->Update(ended, problem)) << HistoryProblemText(problem);

    const auto records = AllRecords(*store);
    ASSERT_EQ(records.size(), 2u);
    // The order of AllRecords is not relied on, so each record is picked out by id.
    const HistoryRecord& updated = records[0].id == running.id ? records[0] : records[1];
    const HistoryRecord& untouched = records[0].id == running.id ? records[1] : records[0];
    EXPECT_EQ(ColumnTexts(updated), ColumnTexts(ended));
    // An insert stores revision 1, so the expected copy of other is set to 1 before comparing.
    other.revision = 1;
    EXPECT_EQ(ColumnTexts(untouched), ColumnTexts(other));
}

// Two refusals on a store with one record: an update whose id is not stored, and an insert whose
// id is taken. Neither may alter the stored record.
TEST_F(StoreRecords, AnUnknownIdOrATakenIdChangesNothing) {
    auto store = OpenStore();
    ASSERT_TRUE(store);
    const HistoryRecord record = RunningRecord();
    HistoryProblem problem;
    ASSERT_TRUE(store->Insert(record, problem));

    HistoryRecord stranger = FullRecord();
    EXPECT_FALSE(store->Update(stranger, problem));
    EXPECT_EQ(problem.error, HistoryError::UnknownRecord);
    EXPECT_EQ(problem.file, path_);
    // The text must name the unknown id, and problem.file must be the store's path.
    EXPECT_NE(HistoryProblemText(problem).find(stranger.id), std::string::npos) << HistoryProblemText(problem);

    // Cleared so the next checks see only what the insert sets.
    problem = {};
    HistoryRecord twin = FullRecord();
    twin.id = record.id;
    EXPECT_FALSE(store->Insert(twin, problem));
    // A duplicate id fails as a plain write failure, not as UnknownRecord.
    EXPECT_EQ(problem.error, HistoryError::WriteFailed);

    const auto records = AllRecords(*store);
    ASSERT_EQ(records.size(), 1u);
    // Revision 1 is what any insert stores, so matching it shows the failed calls left the record
    // as it was.
    auto expected = record;
    expected.revision = 1;
    EXPECT_EQ(ColumnTexts(records[0]), ColumnTexts(expected));
}

// The revision only rises, whatever the caller passes, so that a server that keeps the highest one always
// ends up with the last state.
TEST_F(StoreRecords, TheRevisionRisesWithEveryWrite) {
    // The steps run in order on one record, so each expectation depends on the steps before it.
    struct Step {
        const char* name;
        bool insert;
        int64_t given;
        int64_t stored;
    };
    // Traced in order: 0 becomes 1, 0 becomes 2, 2 becomes 3, 10 is kept since it is above 3, and
    // 4 becomes 11. The stored value is the larger of the given revision and the previous one plus
    // one.
    const Step steps[] = {
        {"insert without a revision",         true,  0,  1},
        {"update without raising it",         false, 0,  2},
        {"update with the same revision",     false, 2,  3},
        {"update raised by the caller",       false, 10, 10},
        {"update with an older revision",     false, 4,  11},
    };
    auto store = OpenStore();
    ASSERT_TRUE(store);
    HistoryRecord record = RunningRecord();
    for (const Step& step : steps) {
        record.revision = step.given;
        HistoryProblem problem;
        ASSERT_TRUE(step.insert ? store->Insert(record, problem) : store->Update(record, problem)) << step.name;
        // at(0) reads the only record in the store.
        EXPECT_EQ(AllRecords(*store).at(0).revision, step.stored) << step.name;
    }
}

TEST_F(StoreRecords, TheOutboxHoldsWhatTheServerHasNotAcknowledgedOldestFirst) {
    auto store = OpenStore();
    ASSERT_TRUE(store);
    HistoryProblem problem;
    std::vector<HistoryRecord> records;
    // Start times are inserted out of order so the outbox must sort them, not keep insertion
    // order.
    for (int64_t started : {3000, 1000, 2000}) {
        records.push_back(RunningRecord(started));
        ASSERT_TRUE(store->Insert(records.back(), problem));
    }
    std::vector<HistoryRecord> unsent;
    // A limit of 0 returns all three records, oldest first: records[1], records[2], then
    // records[0]. A limit of 2 below caps the result at two.
    ASSERT_TRUE(store->Unsent(0, unsent, problem));
    ASSERT_EQ(unsent.size(), 3u);
    EXPECT_EQ(unsent[0].id, records[1].id);
    EXPECT_EQ(unsent[1].id, records[2].id);
    EXPECT_EQ(unsent[2].id, records[0].id);
    ASSERT_TRUE(store->Unsent(2, unsent, problem));
    EXPECT_EQ(unsent.size(), 2u);

    // Acknowledging revision 1 of two records leaves only records[0] unsent.
    ASSERT_TRUE(store->MarkSent(records[1].id, 1, problem));
    ASSERT_TRUE(store->MarkSent(records[2].id, 1, problem));
    EXPECT_EQ(store->UnsentCount(), 1);

    // A later update goes out again; an acknowledgement of the older revision does not take it back.
    records[1].outcome = RecordOutcome::Completed;
    ASSERT_TRUE(store->Update(records[1], problem));
    EXPECT_EQ(store->UnsentCount(), 2);
    // The store now holds revision 2 of records[1], so this acknowledgement of revision 1 is stale
    // and the count stays at 2.
    ASSERT_TRUE(store->MarkSent(records[1].id, 1, problem));
    EXPECT_EQ(store->UnsentCount(), 2);
    ASSERT_TRUE(store->Unsent(0, unsent, problem));
    ASSERT_EQ(unsent.size(), 2u);
    EXPECT_EQ(unsent[0].id, records[1].id);
    EXPECT_EQ(unsent[0].revision, 2);
    // Acknowledging the revision read from the outbox clears it.
    ASSERT_TRUE(store->MarkSent(records[1].id, unsent[0].revision, problem));
    EXPECT_EQ(store->UnsentCount(), 1);

    // Acknowledging an id never stored fails with UnknownRecord.
    EXPECT_FALSE(store->MarkSent(NewRecordId(), 1, problem));
    EXPECT_EQ(problem.error, HistoryError::UnknownRecord);
}

}  // namespace
}  // namespace qr5820::test
