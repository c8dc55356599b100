/*
 * Drains the local outbox onto the server in batches. SendWaitingRecords asks NextBatch for the
 * oldest waiting records and upserts them in one statement; on success MarkSent records each id
 * and revision locally. A batch refused for a record's values is retried through SendOneByOne,
 * which adds each refused id to the caller's `skip` set so that later batches leave it out. Any
 * other failure, including the local store failing, ends the pass with `problem` set.
 */
#include "history/server/outbox_pass.h"

#include "history/server/record_upsert.h"

#include <algorithm>
#include <map>
#include <utility>

namespace qr5820 {
namespace {

using Sent = std::vector<std::pair<std::string, int64_t>>;  // id and revision

// The next batch: the outbox's oldest, without the skipped, each id once at its highest revision.
bool NextBatch(HistoryStore& store, const std::set<std::string>& skip, std::vector<HistoryRecord>& batch,
               ServerProblem& problem) {
    std::vector<HistoryRecord> waiting;
    HistoryProblem local;
    // Asks for one row more per skipped id, so that skipped records among the oldest leave room
    // for others; with 3 skipped, 203 are read.
    if (!store.Unsent(kRecordsPerStatement + static_cast<int>(skip.size()), waiting, local)) {
        problem = {ServerError::LocalHistory, HistoryProblemText(local), ""};
        return false;
    }
    std::map<std::string, size_t> seen;
    batch.clear();
    for (HistoryRecord& record : waiting) {
        if (skip.count(record.id)) continue;
        // The map holds each id's position in `batch`, and a later row for the same id replaces
        // the kept one only at a higher revision. For example, rows (a,1), (b,1), (a,3) give a
        // batch of a at revision 3, then b.
        const auto [at, fresh] = seen.emplace(record.id, batch.size());
        if (fresh) {
            batch.push_back(std::move(record));
        } else if (record.revision > batch[at->second].revision) {
            batch[at->second] = std::move(record);
        }
    }
    return true;
}

bool MarkSent(HistoryStore& store, const std::vector<HistoryRecord>& records, ServerProblem& problem) {
    std::vector<SentRevision> sent;
    // Each id goes with the revision that was actually sent.
    for (const HistoryRecord& record : records) sent.push_back({record.id, record.revision});
    HistoryProblem local;
    if (store.MarkSent(sent, local)) return true;
    problem = {ServerError::LocalHistory, HistoryProblemText(local), ""};
    return false;
}

// A batch the server refused for a value in it goes again one record at a time.
bool SendOneByOne(ServerConnection& connection, HistoryStore& store, const std::vector<HistoryRecord>& batch,
                  std::set<std::string>& skip, OutboxPass& pass, ServerProblem& problem) {
    for (const HistoryRecord& record : batch) {
        // A statement of its own, so a refusal points at exactly this record.
        const std::vector<HistoryRecord> one{record};
        ServerProblem refused;
        if (UpsertRecords(connection, one, refused)) {
            if (!MarkSent(store, one, problem)) return false;
            ++pass.sent;
        } else if (IsRecordProblem(refused)) {
            skip.insert(record.id);
            pass.refused.push_back({record.id, refused});
        } else {
            problem = refused;
            return false;
        }
    }
    return true;
}

Sent Identities(const std::vector<HistoryRecord>& batch) {
    Sent sent;
    for (const HistoryRecord& record : batch) sent.emplace_back(record.id, record.revision);
    // Sorted, so two batches with the same ids and revisions compare equal whatever order the
    // store returned them in.
    std::sort(sent.begin(), sent.end());
    return sent;
}

}  // namespace

std::string RefusedRecordText(const RefusedRecord& refused, const std::string& where) {
    return ServerProblemText(refused.problem, where) + " (record " + refused.id + ", kept in the local history)";
}

bool SendWaitingRecords(ServerConnection& connection, HistoryStore& store, std::set<std::string>& skip,
                        OutboxPass& pass, ServerProblem& problem) {
    Sent previous;
    // The loop leaves only through a return inside it, or when NextBatch fails, which sets
    // `problem` and falls through to the final false.
    for (std::vector<HistoryRecord> batch; NextBatch(store, skip, batch, problem);) {
        // Nothing waits but skipped ids, so the pass is complete.
        if (batch.empty()) return true;
        // A batch marked sent that comes back unchanged would be sent for ever.
        Sent identities = Identities(batch);
        // `previous` starts empty and a batch here is never empty, so the first batch can never
        // match.
        if (identities == previous) {
            problem = {ServerError::LocalHistory, "records marked sent are still waiting", ""};
            return false;
        }
        previous = std::move(identities);
        ServerProblem failed;
        if (UpsertRecords(connection, batch, failed)) {
            if (!MarkSent(store, batch, problem)) return false;
            pass.sent += static_cast<int>(batch.size());
        } else if (!IsRecordProblem(failed)) {
            problem = failed;
            return false;
        } else if (!SendOneByOne(connection, store, batch, skip, pass, problem)) {
            return false;
        }
    }
    return false;
}

}  // namespace qr5820
