// The history store of a build without SQLite: nothing can be opened, so nothing is recorded or read. Only the
// Windows build uses it, until SQLite is built into it from source.

#include "history/history_store.h"

namespace qr5820 {

struct HistoryStore::Impl {
    std::string path;
};

bool HistoryBuiltIn() { return false; }

HistoryStore::HistoryStore(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
HistoryStore::~HistoryStore() = default;

const std::string& HistoryStore::path() const { return impl_->path; }

std::unique_ptr<HistoryStore> HistoryStore::Open(const std::string& path, HistoryProblem& problem, OwnerAlive, int) {
    problem = {HistoryError::CannotOpen, path, "this build of qr5820 keeps no history (SQLite is not built in)"};
    return nullptr;
}

// A store is never opened here; what follows only completes the interface.
bool HistoryStore::Insert(const HistoryRecord&, HistoryProblem&) { return false; }
bool HistoryStore::Update(const HistoryRecord&, HistoryProblem&) { return false; }
int HistoryStore::MarkInterrupted() { return 0; }
bool HistoryStore::Query(const HistoryFilter&, std::vector<HistoryRecord>&, HistoryProblem&) { return false; }
bool HistoryStore::Summarize(const HistoryFilter&, SummaryBy, std::vector<SummaryRow>&, HistoryProblem&) { return false; }
bool HistoryStore::Unsent(int, std::vector<HistoryRecord>&, HistoryProblem&) { return false; }
bool HistoryStore::MarkSent(const std::string&, int64_t, HistoryProblem&) { return false; }
bool HistoryStore::MarkSent(const std::vector<SentRevision>&, HistoryProblem&) { return false; }
int HistoryStore::UnsentCount() { return 0; }

}  // namespace qr5820
