// Prints how long the shared history takes to send records to a PostgreSQL server of its own (a cluster in a
// temporary folder, on a unix socket):
// - `qr5820 history sync` of 1000 waiting records (connect, tables checked, five statements of 200);
// - the background sender while 1000 records are inserted one by one (each a durable commit of the local
//   file, and a Notify): how long after the last insert the server has them all.
// The median of five rounds, each into a fresh history file.

#include "history/history_store.h"
#include "history/server/server_sender.h"
#include "history/server/server_sync.h"
#include "support/postgres_server.h"
#include "support/temp_files.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace qr5820 {
namespace {

using Clock = std::chrono::steady_clock;
constexpr int kRecords = 1000;
constexpr int kRounds = 5;

HistoryRecord BenchRecord(int round, int n) {
    HistoryRecord record;
    record.id = NewRecordId();
    record.startedMs = 1'765'000'000'000 + (int64_t{round} * kRecords + n) * 1000;
    record.endedMs = record.startedMs + 41'000;
    record.host = "bench-1";
    record.program = "qr5820";
    record.frontEnd = "cli";
    record.operatorName = "ana";
    record.batch = "box-" + std::to_string(round);
    record.portNamed = std::to_string(n % 8 + 1);
    record.portDevice = "/dev/ttyUSB" + std::to_string(n % 8);
    record.model = "QR-5820";
    record.identityHex = std::string(64, 'A');
    record.imageSource = "embedded";
    record.imageSha256 = std::string(64, 'b');
    record.writtenFirmwareVersion = "V1.00.01";
    record.outcome = RecordOutcome::Completed;
    record.message = "Writing completed.";
    record.blocksSent = record.blockCount = 7936;
    record.revision = 1;
    return record;
}

std::unique_ptr<HistoryStore> NewStore(int round) {
    HistoryProblem problem;
    auto store = HistoryStore::Open(test::TempPath("bench-" + std::to_string(round) + ".sqlite"), problem);
    if (!store) std::fprintf(stderr, "%s\n", HistoryProblemText(problem).c_str());
    return store;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace
}  // namespace qr5820

int main() {
    using namespace qr5820;
    test::PostgresServer server;
    if (!server.ok()) {
        std::fprintf(stderr, "bench_history_server: %s\n", server.problem().c_str());
        return 1;
    }
    std::vector<double> syncMs, senderMs;
    for (int round = 0; round < kRounds; ++round) {
        auto store = NewStore(2 * round);
        if (!store) return 1;
        HistoryProblem problem;
        for (int n = 0; n < kRecords; ++n) (void)store->Insert(BenchRecord(2 * round, n), problem);
        std::string error;
        const auto start = Clock::now();
        const int sent = SyncNow(*store, server.Conninfo(), error);
        syncMs.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        if (sent != kRecords) {
            std::fprintf(stderr, "bench_history_server: sent %d of %d: %s\n", sent, kRecords, error.c_str());
            return 1;
        }

        auto fresh = NewStore(2 * round + 1);
        if (!fresh) return 1;
        ServerSender sender(*fresh, server.Conninfo(), [](const std::string& told) {
            std::fprintf(stderr, "%s\n", told.c_str());
        });
        for (int n = 0; n < kRecords; ++n) {
            (void)fresh->Insert(BenchRecord(2 * round + 1, n), problem);
            sender.Notify();
        }
        const auto lastInsert = Clock::now();
        const auto allSent = [](const SenderStatus& s) { return s.sent == kRecords; };
        if (!sender.WaitFor(allSent, Clock::now() + std::chrono::minutes(2))) {
            std::fprintf(stderr, "bench_history_server: the sender did not catch up\n");
            return 1;
        }
        senderMs.push_back(std::chrono::duration<double, std::milli>(Clock::now() - lastInsert).count());
    }
    std::printf("history sync of %d records:                   %7.1f ms  (%.0f records/s)\n", kRecords,
                Median(syncMs), kRecords / Median(syncMs) * 1000);
    std::printf("background sender, the last of %d inserted:    %7.1f ms  after its insert, all on the server\n",
                kRecords, Median(senderMs));
    return 0;
}
