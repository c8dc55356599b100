#include "history/history_schema.h"

#include "history/history_file_header.h"
#include "history/history_problem.h"
#include "history/sqlite_handles.h"
#include "history/write_transaction.h"

#include <array>

namespace qr5820 {
namespace {

// Migration n brings a file from version n-1 to n. A step, once released, never changes: a new schema is a
// new step at the end.
constexpr std::array<const char*, 1> kMigrations{
    // 1: one row per attempt, every field of the record, and what a shared server has acknowledged.
    R"sql(
    CREATE TABLE attempts (
        id TEXT PRIMARY KEY NOT NULL,
        kind TEXT NOT NULL,
        started_ms INTEGER NOT NULL,
        ended_ms INTEGER NOT NULL,
        host TEXT NOT NULL,
        program TEXT NOT NULL,
        program_version TEXT NOT NULL,
        front_end TEXT NOT NULL,
        operator_name TEXT NOT NULL,
        batch TEXT NOT NULL,
        port_named TEXT NOT NULL,
        port_device TEXT NOT NULL,
        usb_vendor TEXT NOT NULL,
        usb_product TEXT NOT NULL,
        usb_serial TEXT NOT NULL,
        slot TEXT NOT NULL,
        model TEXT NOT NULL,
        identity_hex TEXT NOT NULL,
        radio_boot_version TEXT NOT NULL,
        firmware_type_before TEXT NOT NULL,
        firmware_version_before TEXT NOT NULL,
        written_firmware_type TEXT NOT NULL,
        written_firmware_version TEXT NOT NULL,
        written_boot_version TEXT NOT NULL,
        image_source TEXT NOT NULL,
        image_sha256 TEXT NOT NULL,
        image_checksum TEXT NOT NULL,
        image_version TEXT NOT NULL,
        image_boot_version TEXT NOT NULL,
        loader_baud INTEGER NOT NULL,
        transfer_baud INTEGER NOT NULL,
        outcome TEXT NOT NULL,
        message TEXT NOT NULL,
        failed_step TEXT NOT NULL,
        cancel_question TEXT NOT NULL,
        refusal_reason TEXT NOT NULL,
        flash_touched INTEGER NOT NULL,
        blocks_sent INTEGER NOT NULL,
        block_count INTEGER NOT NULL,
        last_block INTEGER NOT NULL,
        retries INTEGER NOT NULL,
        erases INTEGER NOT NULL,
        owner_host TEXT NOT NULL,
        owner_pid INTEGER NOT NULL,
        owner_start_time INTEGER NOT NULL,
        revision INTEGER NOT NULL,
        sent_revision INTEGER NOT NULL DEFAULT 0
    );
    CREATE INDEX attempts_started ON attempts (started_ms);
    CREATE INDEX attempts_outcome ON attempts (outcome, started_ms);
    CREATE INDEX attempts_port_named ON attempts (port_named, started_ms);
    CREATE INDEX attempts_port_device ON attempts (port_device, started_ms);
    CREATE INDEX attempts_slot ON attempts (slot, started_ms);
    CREATE INDEX attempts_operator ON attempts (operator_name, started_ms);
    CREATE INDEX attempts_batch ON attempts (batch, started_ms);
    CREATE INDEX attempts_unsent ON attempts (started_ms) WHERE revision > sent_revision;
    )sql",
};

bool ReadInteger(sqlite3* db, const char* sql, int64_t& value, HistoryProblem& problem) {
    Statement statement(db, sql);
    const int step = statement.Step();
    if (step != SQLITE_ROW) return SqliteFailed(db, step, problem);
    value = statement.Integer(0);
    return true;
}

struct FileFacts {
    int64_t applicationId = 0;
    int64_t version = 0;
    int64_t tables = 0;         // of any kind, in sqlite_master
    int64_t attemptsTable = 0;  // 1 when ours is there
};

bool ReadFacts(sqlite3* db, FileFacts& facts, HistoryProblem& problem) {
    return ReadInteger(db, "PRAGMA application_id", facts.applicationId, problem) &&
           ReadInteger(db, "PRAGMA user_version", facts.version, problem) &&
           ReadInteger(db, "SELECT count(*) FROM sqlite_master", facts.tables, problem) &&
           ReadInteger(db, "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = 'attempts'",
                       facts.attemptsTable, problem);
}

// Ours at some version, or empty: anything else is another program's file and is left alone.
bool Judge(const FileFacts& facts, HistoryProblem& problem) {
    const bool empty = facts.applicationId == 0 && facts.version == 0 && facts.tables == 0;
    const bool ours = facts.applicationId == kHistoryApplicationId && facts.version > 0 && facts.attemptsTable == 1;
    if (!empty && !ours) {
        problem.error = HistoryError::NotAHistory;
        problem.cause = "an SQLite database of another program";
        return false;
    }
    if (facts.version > HistorySchemaVersion()) {
        problem.error = HistoryError::Newer;
        problem.cause = NewerSchemaCause(facts.version, HistorySchemaVersion());
        return false;
    }
    return true;
}

}  // namespace

int HistorySchemaVersion() { return static_cast<int>(kMigrations.size()); }

bool LookAtSchema(sqlite3* db, int& version, HistoryProblem& problem) {
    // One read transaction for all the facts: another process may be making the schema meanwhile, and facts
    // from before and after its commit together would look like another program's file.
    if (const int begun = Execute(db, "BEGIN"); begun != SQLITE_OK) return SqliteFailed(db, begun, problem);
    FileFacts facts;
    const bool read = ReadFacts(db, facts, problem);
    Execute(db, "COMMIT");
    if (!read || !Judge(facts, problem)) return false;
    version = static_cast<int>(facts.version);
    return true;
}

bool MigrateSchema(sqlite3* db, HistoryProblem& problem) {
    return InWriteTransaction(db, problem, [&] {
        FileFacts facts;
        if (!ReadFacts(db, facts, problem) || !Judge(facts, problem)) return false;
        if (facts.version == HistorySchemaVersion()) return true;  // another process was first
        for (auto step = facts.version; step < HistorySchemaVersion(); ++step) {
            const int ran = Execute(db, kMigrations[static_cast<size_t>(step)]);
            if (ran != SQLITE_OK) return SqliteFailed(db, ran, problem);
        }
        // Pragmas take no bound parameters; both numbers are our own constants.
        const std::string mark = "PRAGMA application_id = " + std::to_string(kHistoryApplicationId) +
                                 "; PRAGMA user_version = " + std::to_string(HistorySchemaVersion());
        const int marked = Execute(db, mark.c_str());
        return marked == SQLITE_OK || SqliteFailed(db, marked, problem);
    });
}

}  // namespace qr5820
