// The history at the size of years of a busy shop: builds one million records in a scratch file (one
// transaction, one prepared statement), then times what `qr5820 history` asks of it and what a write pays for
// its record, printing every figure (the aims: under 100 ms per query, at most 5 ms per record write).
//   bench_history_query [FOLDER [RECORDS]]   FOLDER: where the scratch file goes (default: the temporary
//                                            folder), so that the disk a history lives on can be measured

#include "history/history_columns.h"
#include "history/history_store.h"
#include "platform/utc_time.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <random>
#include <sqlite3.h>
#include <string>
#include <time.h>
#include <unistd.h>
#include <vector>

namespace qr5820 {
namespace {

using Clock = std::chrono::steady_clock;

// 64-bit milliseconds per day, 86,400,000, because kDays × kDayMs = 31,536,000,000 does not fit in
// 32 bits; firstMs and stepMs below rely on that width.
constexpr int64_t kDayMs = 24LL * 3600 * 1000;
constexpr int kDays = 365;
constexpr int kBatchesPerDay = 10;
// Each query runs this many times, so the first, cold run can be shown next to the median.
constexpr int kTimedRuns = 5;
// The number of Insert and Update pairs whose median and worst times are printed.
constexpr int kRecordWrites = 50;

double MsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// This thread's processor time: on a machine that others share, the wall time also holds their turns.
double ThreadCpuMs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    // Seconds and nanoseconds become fractional milliseconds; for example, 2 s and 500,000 ns give
    // 2000.5.
    return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

// Takes a copy, so the caller's order stays as it was. With an even count it returns the upper
// middle (four values give index 2), and with none it returns 0.
double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// A busy shop's year: four benches of sixteen slots, a dozen operators, ten batches a day, mostly completed.
HistoryRecord ShopRecord(std::mt19937_64& random, int64_t startedMs, int day) {
    HistoryRecord record;
    record.id = NewRecordId();
    // One slot from 0 to 15 drives the named port, device, serial and slot path below, so they
    // agree within a record.
    const int slot = static_cast<int>(random() % 16);
    const int roll = static_cast<int>(random() % 100);
    record.kind = roll < 3 ? RecordKind::Info : RecordKind::Write;
    // Cumulative thresholds on roll 0–99: 88 % completed, 5 % failed, 3 % canceled, 1 % abandoned,
    // 1 % refused and 2 % interrupted (rolls 98 and 99).
    record.outcome = roll < 88 ? RecordOutcome::Completed
                   : roll < 93 ? RecordOutcome::Failed
                   : roll < 96 ? RecordOutcome::Canceled
                   : roll < 97 ? RecordOutcome::Abandoned
                   : roll < 98 ? RecordOutcome::Refused
                               : RecordOutcome::Interrupted;
    record.startedMs = startedMs;
    // An interrupted record keeps endedMs 0. The others last 40 to just under 120 seconds (40,000
    // + 0…79,999 ms).
    record.endedMs = record.outcome == RecordOutcome::Interrupted ? 0 : startedMs + 40'000 + random() % 80'000;
    record.host = "bench-" + std::to_string(random() % 4 + 1);
    record.program = "qr5820";
    record.programVersion = "0.1.0";
    record.frontEnd = "station";
    record.operatorName = "operator-" + std::to_string(random() % 12 + 1);
    // The batch names the day index and one of ten batches, so "lot-362-4" exists once day 362 is
    // reached, which Run's batch query depends on.
    record.batch = "lot-" + std::to_string(day) + "-" + std::to_string(random() % kBatchesPerDay);
    record.portNamed = std::to_string(slot + 1);
    record.portDevice = "/dev/ttyUSB" + std::to_string(slot);
    record.usbVendor = "0403";
    record.usbProduct = "6001";
    record.usbSerial = "FT" + std::to_string(100000 + slot);
    record.slot = "pci-0000:00:14.0-usb-0:1." + std::to_string(slot + 1) + ":1.0";
    record.model = "PZV7731A";
    // The random suffix keeps the identities from all being equal.
    record.identityHex = "505A5637373331410000000000000000" + std::to_string(random());
    record.radioBootVersion = "B1.02";
    record.firmwareTypeBefore = "M";
    record.firmwareVersionBefore = "V1.00.00";
    // Only completed writes carry a written firmware; Info records and other outcomes leave those
    // fields as the record's defaults.
    if (record.outcome == RecordOutcome::Completed && record.kind == RecordKind::Write) {
        record.writtenFirmwareType = "M";
        record.writtenFirmwareVersion = random() % 4 ? "V1.00.01" : "V1.00.02";
    }
    record.imageSource = "embedded";
    record.imageSha256 = "9f86d081884c7d659a2feaa0c55ad015a3bf4f1b2b0b822cd15d6c15b0f00a08";
    record.imageChecksum = "A759";
    record.imageVersion = "V1.00.01";
    record.loaderBaud = 19200;
    record.transferBaud = 230400;
    // Canceled and refused attempts count as never having touched flash.
    record.flashTouched = record.outcome != RecordOutcome::Canceled && record.outcome != RecordOutcome::Refused;
    record.blockCount = 3968;
    // A completed record sent all 3968 blocks; any other outcome stopped at a random block below
    // that.
    record.blocksSent = record.outcome == RecordOutcome::Completed ? 3968 : static_cast<int>(random() % 3968);
    record.lastBlock = record.blocksSent;
    record.erases = 7;
    record.owner = {record.host, static_cast<int64_t>(random() % 30000 + 1000), 123456};
    record.revision = 1;
    return record;
}

// The bulk load goes around the store: one transaction, neither journal nor sync (the file is scratch), the
// store's own statement and binding; write-ahead logging is back on when it ends, as the store left it.
bool BuildHistory(const std::string& path, int records, int64_t nowMs) {
    sqlite3* db = nullptr;
    if (sqlite3_open(path.c_str(), &db) != SQLITE_OK) return false;
    // A negative cache_size is in KiB, so -262144 asks for a 256 MiB page cache. BEGIN opens the
    // one transaction that the COMMIT further down closes.
    sqlite3_exec(db, "PRAGMA journal_mode = DELETE; PRAGMA journal_mode = OFF; PRAGMA synchronous = OFF;"
                     "PRAGMA cache_size = -262144; BEGIN", nullptr, nullptr, nullptr);
    bool built = true;
    {
        Statement insert(db, InsertRecordSql());
        std::mt19937_64 random(5820);
        const int64_t firstMs = nowMs - kDays * kDayMs;
        // Records are spread evenly over the year: 31,536,000,000 ms / 1,000,000 records = 31,536
        // ms apart. The last record lands just short of nowMs.
        const int64_t stepMs = kDays * kDayMs / records;
        for (int i = 0; i < records && built; ++i) {
            const int64_t startedMs = firstMs + i * stepMs;
            insert.Reset();
            // The day index is the whole days since firstMs; a record 3.5 days in gets day 3.
            BindRecord(insert, ShopRecord(random, startedMs, static_cast<int>((startedMs - firstMs) / kDayMs)));
            // The loop stops at the first step that does not finish, and the error message is
            // printed below.
            built = insert.Step() == SQLITE_DONE;
        }
    }
    if (!built) std::fprintf(stderr, "the bulk load failed: %s\n", sqlite3_errmsg(db));
    // COMMIT runs even after a failed step, keeping the rows loaded so far. The result is true
    // only if both the load and the commit succeeded.
    built = sqlite3_exec(db, "COMMIT; PRAGMA journal_mode = WAL", nullptr, nullptr, nullptr) == SQLITE_OK && built;
    sqlite3_close(db);
    return built;
}

// Runs `ask` kTimedRuns times; it returns how many rows it got.
void Time(const char* name, const char* unit, const std::function<size_t()>& ask) {
    std::vector<double> wall, cpu;
    size_t rows = 0;
    // The row count kept is the last run's. Wall and processor times are kept per run for their
    // medians.
    for (int run = 0; run < kTimedRuns; ++run) {
        const auto start = Clock::now();
        const double cpuStart = ThreadCpuMs();
        rows = ask();
        wall.push_back(MsSince(start));
        cpu.push_back(ThreadCpuMs() - cpuStart);
    }
    std::printf("  %-32s %7zu %-7s first %7.2f ms  median %7.2f ms (processor %6.2f ms)\n", name, rows, unit, wall[0],
                Median(wall), Median(cpu));
}

void TimeQuery(HistoryStore& store, const char* name, const HistoryFilter& filter) {
    // On a failed query the problem goes to stderr and the lambda still returns however many
    // records it holds.
    Time(name, "records", [&] {
        std::vector<HistoryRecord> records;
        HistoryProblem problem;
        if (!store.Query(filter, records, problem)) std::fprintf(stderr, "%s\n", HistoryProblemText(problem).c_str());
        return records.size();
    });
}

void TimeSummary(HistoryStore& store, const char* name, const HistoryFilter& filter, SummaryBy by) {
    Time(name, "rows", [&] {
        std::vector<SummaryRow> summary;
        HistoryProblem problem;
        if (!store.Summarize(filter, by, summary, problem)) std::fprintf(stderr, "%s\n", HistoryProblemText(problem).c_str());
        return summary.size();
    });
}

// What a write pays: the running record before the first erase, and the final update, each a durable commit.
void TimeRecordWrites(HistoryStore& store) {
    std::vector<double> inserts, updates;
    // Each round inserts a minimal record owned by this process, then updates that same record to
    // completed, timing the two durable commits separately.
    for (int i = 0; i < kRecordWrites; ++i) {
        HistoryRecord record;
        record.id = NewRecordId();
        record.startedMs = UtcNowMs();
        record.owner = ThisProcess();
        record.host = record.owner.host;
        HistoryProblem problem;
        auto start = Clock::now();
        if (!store.Insert(record, problem)) std::fprintf(stderr, "%s\n", HistoryProblemText(problem).c_str());
        inserts.push_back(MsSince(start));
        record.outcome = RecordOutcome::Completed;
        record.endedMs = UtcNowMs();
        start = Clock::now();
        if (!store.Update(record, problem)) std::fprintf(stderr, "%s\n", HistoryProblemText(problem).c_str());
        updates.push_back(MsSince(start));
    }
    // max_element is never given an empty range here, since kRecordWrites is positive.
    std::printf("  running record before the erase (Insert)  median %6.2f ms  worst %6.2f ms of %d\n",
                Median(inserts), *std::max_element(inserts.begin(), inserts.end()), kRecordWrites);
    std::printf("  final update (Update)                     median %6.2f ms  worst %6.2f ms of %d\n",
                Median(updates), *std::max_element(updates.begin(), updates.end()), kRecordWrites);
}

int Run(const std::filesystem::path& folder, int records) {
    // The process id in the folder name keeps concurrent runs in the same folder apart.
    const std::filesystem::path scratch = folder / ("qr5820-bench-history-" + std::to_string(getpid()));
    const std::string path = (scratch / "history.sqlite").string();
    const int64_t nowMs = UtcNowMs();
    HistoryProblem problem;
    // The result is only tested for null, so no store stays open while BuildHistory works on the
    // file directly.
    if (!HistoryStore::Open(path, problem)) {  // the schema, then closed again
        std::fprintf(stderr, "%s\n", HistoryProblemText(problem).c_str());
        return 1;
    }
    auto start = Clock::now();
    if (!BuildHistory(path, records, nowMs)) return 1;
    std::printf("history of %d records over %d days built in %.1f s: %s (%.0f MB)\n", records, kDays,
                MsSince(start) / 1000, path.c_str(), std::filesystem::file_size(path) / 1e6);

    start = Clock::now();
    // A second Open, now on the full file, so its cost on a history of this size is what gets
    // timed.
    auto store = HistoryStore::Open(path, problem);
    if (!store) {
        std::fprintf(stderr, "%s\n", HistoryProblemText(problem).c_str());
        return 1;
    }
    std::printf("Open (schema look and the interrupted rule): %.2f ms\n", MsSince(start));
    // getloadavg returns how many samples it filled; 1 means the one-minute average was read.
    if (double load[1]; getloadavg(load, 1) == 1) std::printf("load average of the machine: %.1f\n", load[0]);

    // What `qr5820 history` asks: the latest records, or a week's, by one of its filters.
    HistoryFilter latest, week;
    latest.limit = 20;
    // The same nowMs as the build, so this window covers the last seven of the generated days.
    week.sinceMs = nowMs - 7 * kDayMs;
    // The filter comes in by value, so latest and week stay unchanged and each query gets its own
    // modified copy.
    const auto with = [](HistoryFilter filter, const std::function<void(HistoryFilter&)>& set) {
        set(filter);
        return filter;
    };
    // Day 362 of 365, batch 4: one of the batch names ShopRecord produces near the end of the
    // year.
    const std::string batch = "lot-" + std::to_string(kDays - 3) + "-4";
    // The slot path ShopRecord gives slot index 8 (its "1." + (slot + 1) part is 9).
    const std::string slot = "pci-0000:00:14.0-usb-0:1.9:1.0";
    std::printf("queries (aim: under 100 ms each):\n");
    TimeQuery(*store, "latest 20", latest);
    TimeQuery(*store, "failed, last 7 days", with(week, [](auto& f) { f.outcome = RecordOutcome::Failed; }));
    TimeQuery(*store, "one operator, latest 20", with(latest, [](auto& f) { f.operatorName = "operator-3"; }));
    TimeQuery(*store, "one operator, last 7 days", with(week, [](auto& f) { f.operatorName = "operator-3"; }));
    TimeQuery(*store, "one batch", with({}, [&](auto& f) { f.batch = batch; }));
    // "5" is the named port ShopRecord gives slot index 4.
    TimeQuery(*store, "one port, last 7 days", with(week, [](auto& f) { f.port = "5"; }));
    TimeQuery(*store, "one slot, latest 20", with(latest, [&](auto& f) { f.port = slot; }));
    const HistoryFilter weekOfWrites = with(week, [](auto& f) { f.kind = RecordKind::Write; });
    TimeSummary(*store, "summary per day, last 7 days", weekOfWrites, SummaryBy::Day);
    TimeSummary(*store, "summary per batch, last 7 days", weekOfWrites, SummaryBy::Batch);

    std::printf("record writes, synchronous=FULL, on this history (aim: at most 5 ms each):\n");
    TimeRecordWrites(*store);

    // The store is destroyed first, so its file is closed before the scratch folder is deleted.
    store.reset();
    std::error_code ignored;
    std::filesystem::remove_all(scratch, ignored);
    return 0;
}

}  // namespace
}  // namespace qr5820

int main(int argc, char** argv) {
    const std::filesystem::path folder = argc > 1 ? argv[1] : std::filesystem::temp_directory_path();
    // atoi gives 0 for text that is not a number; with no second argument a million records are
    // built.
    const int records = argc > 2 ? std::atoi(argv[2]) : 1'000'000;
    return qr5820::Run(folder, records);
}
