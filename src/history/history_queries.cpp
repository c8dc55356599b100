// Query and Summarize: the filter becomes a WHERE clause of bound parameters; the indexes on the start time and
// on each filtered column (with the start time) let SQLite walk the newest first without sorting.

#include "history/history_columns.h"
#include "history/history_problem.h"
#include "history/history_store_impl.h"

#include <algorithm>
#include <map>
#include <vector>

namespace qr5820 {
namespace {

// The rowid breaks ties of one millisecond the way every index already orders them.
constexpr const char* kNewestFirst = " ORDER BY started_ms DESC, rowid DESC";

// The filter's terms but the port's; `first` goes before them.
std::string WhereClause(const HistoryFilter& filter, const std::string& first = "") {
    std::vector<std::string> terms;
    if (!first.empty()) terms.push_back(first);
    if (filter.sinceMs) terms.push_back("started_ms >= :since");
    if (filter.untilMs) terms.push_back("started_ms < :until");
    if (filter.outcome) terms.push_back("outcome = :outcome");
    if (filter.kind) terms.push_back("kind = :kind");
    if (!filter.operatorName.empty()) terms.push_back("operator_name = :operator");
    if (!filter.batch.empty()) terms.push_back("batch = :batch");
    std::string clause;
    for (const std::string& term : terms) clause += (clause.empty() ? " WHERE " : " AND ") + term;
    return clause;
}

// A port matches the name as given, the device path or the slot.
std::string PortTerm(const HistoryFilter& filter) {
    return filter.port.empty() ? "" : "(port_named = :port OR port_device = :port OR slot = :port)";
}

std::string QuerySql(const HistoryFilter& filter) {
    const std::string columns = "SELECT " + RecordColumnList() + " FROM attempts";
    if (filter.port.empty()) return columns + WhereClause(filter) + kNewestFirst + " LIMIT :limit";
    // With the three columns in one OR, SQLite would sort every record of a busy port to find the newest. Each
    // column's own index yields its newest in order instead; the three short lists are merged (UNION drops a
    // record found by two of them).
    std::string branches;
    for (const char* column : {"port_named", "port_device", "slot"}) {
        branches += std::string(branches.empty() ? "" : " UNION ") +
                    "SELECT * FROM (SELECT rowid AS rid, started_ms FROM attempts" +
                    WhereClause(filter, std::string(column) + " = :port") + kNewestFirst + " LIMIT :limit)";
    }
    return columns + " WHERE rowid IN (SELECT rid FROM (" + branches +
           ") ORDER BY started_ms DESC, rid DESC LIMIT :limit)" + kNewestFirst;
}

// Parameters the clause does not hold are ignored by Bind.
void BindFilter(Statement& statement, const HistoryFilter& filter) {
    if (filter.sinceMs) statement.Bind(":since", *filter.sinceMs);
    if (filter.untilMs) statement.Bind(":until", *filter.untilMs);
    if (filter.outcome) statement.Bind(":outcome", std::string(RecordOutcomeName(*filter.outcome)));
    if (filter.kind) statement.Bind(":kind", std::string(RecordKindName(*filter.kind)));
    statement.Bind(":port", filter.port);
    statement.Bind(":operator", filter.operatorName);
    statement.Bind(":batch", filter.batch);
}

int64_t SqlLimit(int limit) { return limit > 0 ? limit : -1; }

// One summary row as it is gathered.
struct Group {
    int64_t latestStartMs = 0;
    SummaryRow row;
    std::vector<int64_t> durationsMs;
    std::map<std::string, int> versions;
};

void Count(Group& group, RecordOutcome outcome, int64_t startedMs, int64_t endedMs, const std::string& written) {
    group.latestStartMs = std::max(group.latestStartMs, startedMs);
    ++group.row.attempts;
    if (outcome == RecordOutcome::Completed) ++group.row.completed;
    if (outcome == RecordOutcome::Failed || outcome == RecordOutcome::Abandoned) ++group.row.failed;
    if (outcome == RecordOutcome::Interrupted) ++group.row.interrupted;
    if (endedMs > 0) group.durationsMs.push_back(endedMs - startedMs);
    if (!written.empty()) ++group.versions[written];
}

double MedianSeconds(std::vector<int64_t> durationsMs) {
    if (durationsMs.empty()) return 0;
    std::sort(durationsMs.begin(), durationsMs.end());
    const size_t middle = durationsMs.size() / 2;
    const double ms = durationsMs.size() % 2 ? durationsMs[middle] : (durationsMs[middle - 1] + durationsMs[middle]) / 2.0;
    return ms / 1000.0;
}

// "V1.00.00 (12), V1.00.01 (3)": the most written first.
std::string VersionsText(const std::map<std::string, int>& versions) {
    std::vector<std::pair<std::string, int>> sorted(versions.begin(), versions.end());
    std::stable_sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
    std::string text;
    for (const auto& [version, count] : sorted) {
        text += (text.empty() ? "" : ", ") + version + " (" + std::to_string(count) + ")";
    }
    return text;
}

}  // namespace

bool HistoryStore::Query(const HistoryFilter& filter, std::vector<HistoryRecord>& records, HistoryProblem& problem) {
    std::lock_guard lock(impl_->guard);
    sqlite3* db = impl_->db.get();
    records.clear();
    Statement select(db, QuerySql(filter));
    BindFilter(select, filter);
    select.Bind(":limit", SqlLimit(filter.limit));
    int step;
    while ((step = select.Step()) == SQLITE_ROW) records.push_back(ReadRecord(select));
    if (step == SQLITE_DONE) return true;
    SqliteFailed(db, step, problem);
    return impl_->Failed(problem);
}

bool HistoryStore::Summarize(const HistoryFilter& filter, SummaryBy by, std::vector<SummaryRow>& rows,
                             HistoryProblem& problem) {
    std::lock_guard lock(impl_->guard);
    sqlite3* db = impl_->db.get();
    rows.clear();
    // The day as the person's clock showed it: SQLite asks the C library for the local time.
    const char* key = by == SummaryBy::Day ? "date(started_ms / 1000, 'unixepoch', 'localtime')" : "batch";
    Statement select(db, std::string("SELECT ") + key +
                             ", outcome, started_ms, ended_ms, written_firmware_version FROM attempts" +
                             WhereClause(filter, PortTerm(filter)));
    BindFilter(select, filter);
    std::map<std::string, Group> groups;
    int step;
    while ((step = select.Step()) == SQLITE_ROW) {
        const auto outcome = RecordOutcomeNamed(select.Text(1)).value_or(RecordOutcome::Failed);
        Count(groups[select.Text(0)], outcome, select.Integer(2), select.Integer(3), select.Text(4));
    }
    if (step != SQLITE_DONE) {
        SqliteFailed(db, step, problem);
        return impl_->Failed(problem);
    }

    std::vector<Group*> latestFirst;
    for (auto& [name, group] : groups) {
        group.row.key = name;
        latestFirst.push_back(&group);
    }
    std::sort(latestFirst.begin(), latestFirst.end(),
              [](const Group* a, const Group* b) { return a->latestStartMs > b->latestStartMs; });
    if (filter.limit > 0 && latestFirst.size() > static_cast<size_t>(filter.limit)) latestFirst.resize(filter.limit);
    for (Group* group : latestFirst) {
        group->row.medianSeconds = MedianSeconds(std::move(group->durationsMs));
        group->row.versionsWritten = VersionsText(group->versions);
        rows.push_back(group->row);
    }
    return true;
}

}  // namespace qr5820
