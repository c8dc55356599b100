// The interrupted rule: a record still "running" whose process no longer exists can never be finished by it.
// The radio it was writing may be half-written, and the history must say so rather than show it running.

#include "history/history_problem.h"
#include "history/history_store_impl.h"
#include "history/write_transaction.h"

#include <vector>

namespace qr5820 {

bool MarkInterruptedRecords(StoreState& store, int& marked, HistoryProblem& problem) {
    sqlite3* db = store.db.get();
    const std::string runningName = RecordOutcomeName(RecordOutcome::Running);
    marked = 0;
    std::vector<std::string> gone;
    {
        // Only this host's: whether a process of another host still runs is not ours to know.
        Statement running(db, "SELECT id, owner_pid, owner_start_time FROM attempts"
                              " WHERE outcome = :running AND owner_host = :host");
        running.Bind(":running", runningName);
        running.Bind(":host", store.self.host);
        int step;
        while ((step = running.Step()) == SQLITE_ROW) {
            const ProcessIdentity owner{store.self.host, running.Integer(1), running.Integer(2)};
            if (!store.alive(owner)) gone.push_back(running.Text(0));
        }
        if (step != SQLITE_DONE) return SqliteFailed(db, step, problem);
    }
    if (gone.empty()) return true;

    return InWriteTransaction(db, problem, [&] {
        int changed = 0;
        Statement mark(db, "UPDATE attempts SET outcome = :interrupted, revision = revision + 1"
                           " WHERE id = :id AND outcome = :running");
        for (const std::string& id : gone) {
            mark.Reset();
            mark.Bind(":interrupted", std::string(RecordOutcomeName(RecordOutcome::Interrupted)));
            mark.Bind(":running", runningName);
            mark.Bind(":id", id);
            const int done = mark.Step();
            if (done != SQLITE_DONE) return SqliteFailed(db, done, problem);
            changed += sqlite3_changes(db);
        }
        marked = changed;
        return true;
    });
}

}  // namespace qr5820
