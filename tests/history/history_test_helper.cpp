// history_test_helper insert FILE BATCH COUNT   inserts COUNT completed records of batch BATCH, one at a time
// history_test_helper die FILE LAST_BLOCK         inserts a running record of its own, prints its id, and is
//                                                  killed as `kill -9` would kill a write
// Exit status 0 when every record went in; 1 with the problem on stderr otherwise.

#include "history/history_store.h"
#include "platform/utc_time.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

using namespace qr5820;

HistoryRecord OwnRecord() {
    HistoryRecord record;
    record.id = NewRecordId();
    record.startedMs = UtcNowMs();
    record.owner = ThisProcess();
    record.host = record.owner.host;
    record.program = "history_test_helper";
    record.frontEnd = "cli";
    return record;
}

int Fail(const HistoryProblem& problem) {
    std::fprintf(stderr, "%s\n", HistoryProblemText(problem).c_str());
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    if (!((mode == "insert" && argc == 5) || (mode == "die" && argc == 4))) return 2;
    HistoryProblem problem;
    auto store = HistoryStore::Open(argv[2], problem);
    if (!store) return Fail(problem);
    if (mode == "insert") {
        for (int i = 0, count = std::atoi(argv[4]); i < count; ++i) {
            HistoryRecord record = OwnRecord();
            record.batch = argv[3];
            record.outcome = RecordOutcome::Completed;
            if (!store->Insert(record, problem)) return Fail(problem);
        }
        return 0;
    }
    if (mode == "die") {
        HistoryRecord record = OwnRecord();
        record.flashTouched = true;
        record.lastBlock = std::atoi(argv[3]);
        if (!store->Insert(record, problem)) return Fail(problem);
        std::printf("%s\n", record.id.c_str());
        std::fflush(stdout);
        std::raise(SIGKILL);
    }
    return 2;
}
