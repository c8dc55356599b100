// Query and Summarize as tables of cases over one small history of two operators, three batches and three days.

#include "history_fixture.h"

#include <cstdlib>
#include <ctime>

namespace qr5820::test {
namespace {

constexpr int64_t kHourMs = 3'600'000;
constexpr int64_t kDec11 = 1'765'411'200'000;  // 2025-12-11 00:00 UTC
// Plain 24-hour steps, so these are midnights in UTC; other zones cut days elsewhere, as the
// summary cases show.
constexpr int64_t kDec12 = kDec11 + 24 * kHourMs;
constexpr int64_t kDec13 = kDec12 + 24 * kHourMs;

struct Seed {
    const char* id;
    int64_t startedMs;
    int64_t seconds;  // 0: never ended
    RecordKind kind;
    RecordOutcome outcome;
    const char* portNamed;
    const char* portDevice;
    const char* slot;
    const char* operatorName;
    const char* batch;
    const char* written;
};

// Oldest first; r2 is late on Dec 11 in UTC, early on Dec 12 ten hours east.
const Seed kSeeds[] = {
    {"r1", kDec11 + 10 * kHourMs, 60,  RecordKind::Write, RecordOutcome::Completed,   "1", "/dev/ttyUSB0", "usb-1.1", "ann", "B1", "V1.00.01"},
    {"r2", kDec11 + 20 * kHourMs, 30,  RecordKind::Write, RecordOutcome::Failed,      "2", "/dev/ttyUSB1", "usb-1.2", "bob", "B1", ""},
    {"r3", kDec12 + 9 * kHourMs,  90,  RecordKind::Write, RecordOutcome::Completed,   "/dev/ttyUSB0", "/dev/ttyUSB0", "", "ann", "B2", "V1.00.01"},
    {"r4", kDec12 + 9 * kHourMs + 1, 0, RecordKind::Write, RecordOutcome::Interrupted, "2", "/dev/ttyUSB1", "usb-1.2", "bob", "B2", ""},
    {"r5", kDec13 + 8 * kHourMs,  5,   RecordKind::Info,  RecordOutcome::Completed,   "1", "/dev/ttyUSB0", "usb-1.1", "ann", "", ""},
    {"r6", kDec13 + 8 * kHourMs + 5, 40, RecordKind::Write, RecordOutcome::Abandoned, "3", "/dev/ttyUSB2", "usb-1.3", "o'brien; --", "B2", ""},
    {"r7", kDec13 + 8 * kHourMs + 10, 100, RecordKind::Write, RecordOutcome::Completed, "1", "/dev/ttyUSB0", "usb-1.1", "ann", "B3", "V1.00.02"},
};

// SetUp fills one file with the seeds, inserting each through the store as a program would;
// RunningRecord supplies owner, host and program, and the seed's values replace the rest.
class HistoryQueries : public HistoryFixture {
protected:
    void SetUp() override {
        HistoryFixture::SetUp();
        store_ = OpenStore();
        ASSERT_TRUE(store_);
        for (const Seed& seed : kSeeds) {
            HistoryRecord record = RunningRecord(seed.startedMs);
            record.id = seed.id;
            // A seconds count of zero leaves endedMs at 0; otherwise r1, for one, ends at its
            // start plus 60,000 ms.
            record.endedMs = seed.seconds ? seed.startedMs + seed.seconds * 1000 : 0;
            record.kind = seed.kind;
            record.outcome = seed.outcome;
            record.portNamed = seed.portNamed;
            record.portDevice = seed.portDevice;
            record.slot = seed.slot;
            record.operatorName = seed.operatorName;
            record.batch = seed.batch;
            record.writtenFirmwareVersion = seed.written;
            HistoryProblem problem;
            // A fatal failure here ends SetUp, and gtest then skips the test body.
            ASSERT_TRUE(store_->Insert(record, problem)) << HistoryProblemText(problem);
        }
    }

    std::unique_ptr<HistoryStore> store_;
};

struct QueryCase {
    const char* name;
    HistoryFilter filter;
    std::vector<std::string> ids;  // newest first
};

// Starts from a default filter and lets the lambda set only the fields a case names; the parameter
// is an abbreviated template, so any callable taking a HistoryFilter& fits.
HistoryFilter Filter(auto&& set) {
    HistoryFilter filter;
    set(filter);
    return filter;
}

TEST_F(HistoryQueries, QuerySelectsWhatTheFilterSaysNewestFirst) {
    // r4 starts 1 ms after r3 and so comes first. "slot" puts a slot into the port field and still
    // finds r6, so a port matches the numbered name, the device path or the slot. The quoted OR
    // text finds nothing, which shows a value is compared as plain text.
    const QueryCase cases[] = {
        {"everything",               {},                                                       {"r7", "r6", "r5", "r4", "r3", "r2", "r1"}},
        {"the latest two",           Filter([](auto& f) { f.limit = 2; }),                      {"r7", "r6"}},
        {"since Dec 12",             Filter([](auto& f) { f.sinceMs = kDec12; }),               {"r7", "r6", "r5", "r4", "r3"}},
        {"until Dec 12",             Filter([](auto& f) { f.untilMs = kDec12; }),               {"r2", "r1"}},
        {"Dec 12 alone",             Filter([](auto& f) { f.sinceMs = kDec12; f.untilMs = kDec13; }), {"r4", "r3"}},
        {"completed",                Filter([](auto& f) { f.outcome = RecordOutcome::Completed; }), {"r7", "r5", "r3", "r1"}},
        {"info readings",            Filter([](auto& f) { f.kind = RecordKind::Info; }),        {"r5"}},
        {"port as numbered",         Filter([](auto& f) { f.port = "2"; }),                     {"r4", "r2"}},
        {"port as a device path",    Filter([](auto& f) { f.port = "/dev/ttyUSB0"; }),          {"r7", "r5", "r3", "r1"}},
        {"slot",                     Filter([](auto& f) { f.port = "usb-1.3"; }),               {"r6"}},
        {"operator",                 Filter([](auto& f) { f.operatorName = "bob"; }),           {"r4", "r2"}},
        {"operator with SQL in it",  Filter([](auto& f) { f.operatorName = "o'brien; --"; }),   {"r6"}},
        {"batch",                    Filter([](auto& f) { f.batch = "B2"; }),                   {"r6", "r4", "r3"}},
        {"operator and batch",       Filter([](auto& f) { f.operatorName = "ann"; f.batch = "B2"; }), {"r3"}},
        {"nothing matches",          Filter([](auto& f) { f.batch = "B2' OR '1'='1"; }),        {}},
    };
    for (const QueryCase& c : cases) {
        std::vector<HistoryRecord> records;
        HistoryProblem problem;
        // ASSERT ends the whole test at the first query that fails, naming its case.
        ASSERT_TRUE(store_->Query(c.filter, records, problem)) << c.name << ": " << HistoryProblemText(problem);
        std::vector<std::string> ids;
        for (const HistoryRecord& record : records) ids.push_back(record.id);
        EXPECT_EQ(ids, c.ids) << c.name;
    }
}

// The local day is the one the machine's clock showed; TZ is set for the case and put back after it.
class LocalZone {
public:
    // tzset makes the C library read the new TZ now, so the store's local-time conversions use it.
    explicit LocalZone(const char* zone) {
        if (const char* was = std::getenv("TZ")) saved_ = was;
        setenv("TZ", zone, 1);
        tzset();
    }
    ~LocalZone() {
        if (saved_.empty()) {
            unsetenv("TZ");
        } else {
            setenv("TZ", saved_.c_str(), 1);
        }
        tzset();
    }

private:
    std::string saved_;
};

struct SummaryCase {
    const char* name;
    const char* zone;
    SummaryBy by;
    HistoryFilter filter;
    std::vector<SummaryRow> rows;  // latest first
};

// Rows are compared as text so that a mismatch prints every field; medianSeconds goes through
// std::to_string, so 52.5 reads as 52.500000 on both sides.
std::string Text(const SummaryRow& row) {
    return row.key + ": " + std::to_string(row.attempts) + " attempts, " + std::to_string(row.completed) +
           " completed, " + std::to_string(row.failed) + " failed, " + std::to_string(row.interrupted) +
           " interrupted, median " + std::to_string(row.medianSeconds) + " s, " + row.versionsWritten;
}

TEST_F(HistoryQueries, SummarizeCountsPerLocalDayOrPerBatch) {
    const auto writes = Filter([](auto& f) { f.kind = RecordKind::Write; });
    // Worked for UTC writes, with r5 left out as a reading: Dec 13 has r6 (Abandoned, 40 s) and r7
    // (Completed, 100 s), so one counts as failed and the median is 70. Dec 12 has r3 (90 s) and
    // the unended r4, which adds to interrupted but not to the median. Ten hours east, r2 at 20:00
    // UTC falls on Dec 12 at 06:00, giving 3 attempts there with median (30 + 90) / 2 = 60. Per
    // batch, rows follow each group's newest start: B3 (r7), B2 (r6), the empty batch (r5), B1
    // (r2).
    const SummaryCase cases[] = {
        {"writes per day in UTC", "UTC0", SummaryBy::Day, writes, {
            {"2025-12-13", 2, 1, 1, 0, 70, "V1.00.02 (1)"},
            {"2025-12-12", 2, 1, 0, 1, 90, "V1.00.01 (1)"},
            {"2025-12-11", 2, 1, 1, 0, 45, "V1.00.01 (1)"}}},
        {"writes per day ten hours east", "EAST-10", SummaryBy::Day, writes, {
            {"2025-12-13", 2, 1, 1, 0, 70, "V1.00.02 (1)"},
            {"2025-12-12", 3, 1, 1, 1, 60, "V1.00.01 (1)"},
            {"2025-12-11", 1, 1, 0, 0, 60, "V1.00.01 (1)"}}},
        {"everything per batch", "UTC0", SummaryBy::Batch, {}, {
            {"B3", 1, 1, 0, 0, 100, "V1.00.02 (1)"},
            {"B2", 3, 1, 1, 1, 65, "V1.00.01 (1)"},
            {"", 1, 1, 0, 0, 5, ""},
            {"B1", 2, 1, 1, 0, 45, "V1.00.01 (1)"}}},
        {"the latest day of ann's", "UTC0", SummaryBy::Day,
         Filter([](auto& f) { f.operatorName = "ann"; f.limit = 1; }), {
            {"2025-12-13", 2, 2, 0, 0, 52.5, "V1.00.02 (1)"}}},
        {"one day's versions together", "UTC0", SummaryBy::Day,
         Filter([](auto& f) { f.untilMs = kDec13; f.outcome = RecordOutcome::Completed; }), {
            {"2025-12-12", 1, 1, 0, 0, 90, "V1.00.01 (1)"},
            {"2025-12-11", 1, 1, 0, 0, 60, "V1.00.01 (1)"}}},
    };
    // For ann with limit 1, the limit counts summary rows, not records: the one Dec 13 row still
    // holds r5 (5 s) and r7 (100 s), median 52.5, and r5's empty written version is left out of
    // the list.
    for (const SummaryCase& c : cases) {
        // Set inside the loop, so the zone is put back after each case.
        LocalZone zone(c.zone);
        std::vector<SummaryRow> rows;
        HistoryProblem problem;
        ASSERT_TRUE(store_->Summarize(c.filter, c.by, rows, problem)) << c.name << ": " << HistoryProblemText(problem);
        std::vector<std::string> got, expected;
        for (const SummaryRow& row : rows) got.push_back(Text(row));
        for (const SummaryRow& row : c.rows) expected.push_back(Text(row));
        EXPECT_EQ(got, expected) << c.name;
    }
}

TEST_F(HistoryQueries, VersionsWrittenAreCountedMostWrittenFirst) {
    for (const char* version : {"V2.00.00", "V1.00.03", "V1.00.03"}) {
        // Three completed records of a batch no seed uses, all at one start time and none ended.
        HistoryRecord record = RunningRecord(kDec13 + 9 * kHourMs);
        record.outcome = RecordOutcome::Completed;
        record.batch = "B9";
        record.writtenFirmwareVersion = version;
        HistoryProblem problem;
        ASSERT_TRUE(store_->Insert(record, problem));
    }
    std::vector<SummaryRow> rows;
    HistoryProblem problem;
    ASSERT_TRUE(store_->Summarize(Filter([](auto& f) { f.batch = "B9"; }), SummaryBy::Batch, rows, problem));
    ASSERT_EQ(rows.size(), 1u);
    // The repeated version is counted once, with (2) beside it.
    EXPECT_EQ(rows[0].versionsWritten, "V1.00.03 (2), V2.00.00 (1)");
    EXPECT_EQ(rows[0].medianSeconds, 0);  // none of them ended
}

}  // namespace
}  // namespace qr5820::test
