#include "history/server/server_schema.h"

#include <string_view>

namespace qr5820 {
namespace {

// One lock for every bench that migrates the same database at the same moment.
constexpr const char* kMigrationLock = "SELECT pg_advisory_xact_lock(5820021)";
constexpr std::string_view kUndefinedTable = "42P01";

struct SchemaVersion {
    int version = 0;  // 0: no tables yet
    int minWriter = 0;
};

// Version 1: a column per field of the record, the time a row last changed on the server, and the indexes
// that the shared history is asked by. A later field comes with a migration of its own (ALTER TABLE ... ADD
// COLUMN with a default, so that older programs may still insert).
std::vector<std::string> FirstTables() {
    return {
        "CREATE TABLE attempts ("
        " id uuid PRIMARY KEY,"
        " kind text NOT NULL DEFAULT '',"
        " started_ms bigint NOT NULL DEFAULT 0,"
        " ended_ms bigint NOT NULL DEFAULT 0,"
        " host text NOT NULL DEFAULT '',"
        " program text NOT NULL DEFAULT '',"
        " program_version text NOT NULL DEFAULT '',"
        " front_end text NOT NULL DEFAULT '',"
        " operator_name text NOT NULL DEFAULT '',"
        " batch text NOT NULL DEFAULT '',"
        " port_named text NOT NULL DEFAULT '',"
        " port_device text NOT NULL DEFAULT '',"
        " usb_vendor text NOT NULL DEFAULT '',"
        " usb_product text NOT NULL DEFAULT '',"
        " usb_serial text NOT NULL DEFAULT '',"
        " slot text NOT NULL DEFAULT '',"
        " model text NOT NULL DEFAULT '',"
        " identity_hex text NOT NULL DEFAULT '',"
        " radio_boot_version text NOT NULL DEFAULT '',"
        " firmware_type_before text NOT NULL DEFAULT '',"
        " firmware_version_before text NOT NULL DEFAULT '',"
        " written_firmware_type text NOT NULL DEFAULT '',"
        " written_firmware_version text NOT NULL DEFAULT '',"
        " written_boot_version text NOT NULL DEFAULT '',"
        " image_source text NOT NULL DEFAULT '',"
        " image_sha256 text NOT NULL DEFAULT '',"
        " image_checksum text NOT NULL DEFAULT '',"
        " image_version text NOT NULL DEFAULT '',"
        " image_boot_version text NOT NULL DEFAULT '',"
        " loader_baud bigint NOT NULL DEFAULT 0,"
        " transfer_baud bigint NOT NULL DEFAULT 0,"
        " outcome text NOT NULL DEFAULT '',"
        " message text NOT NULL DEFAULT '',"
        " failed_step text NOT NULL DEFAULT '',"
        " cancel_question text NOT NULL DEFAULT '',"
        " refusal_reason text NOT NULL DEFAULT '',"
        " flash_touched boolean NOT NULL DEFAULT false,"
        " blocks_sent integer NOT NULL DEFAULT 0,"
        " block_count integer NOT NULL DEFAULT 0,"
        " last_block integer NOT NULL DEFAULT 0,"
        " retries integer NOT NULL DEFAULT 0,"
        " erases integer NOT NULL DEFAULT 0,"
        " owner_host text NOT NULL DEFAULT '',"
        " owner_pid bigint NOT NULL DEFAULT 0,"
        " owner_start_time bigint NOT NULL DEFAULT 0,"
        " revision bigint NOT NULL DEFAULT 0,"
        " received_at timestamptz NOT NULL DEFAULT now())",
        "CREATE INDEX attempts_started ON attempts (started_ms)",
        "CREATE INDEX attempts_host ON attempts (host, started_ms)",
        "CREATE INDEX attempts_outcome ON attempts (outcome, started_ms)",
    };
}

struct Migration {
    int version;
    int minWriter;  // the oldest version of these tables whose programs may still write them
    std::vector<std::string> (*statements)();
};

//  to version   written by versions from   statements
constexpr Migration kMigrations[] = {
    {1,          1,                         FirstTables},
};

bool ReadVersion(const StatementRunner& run, SchemaVersion& found, ServerProblem& problem) {
    ServerRows rows;
    if (!run("SELECT version, min_writer FROM schema_version", {}, &rows, problem)) return false;
    found = {};
    if (!rows.empty()) found = {std::stoi(rows[0][0]), std::stoi(rows[0][1])};
    return true;
}

bool Writable(const SchemaVersion& found, ServerProblem& problem) {
    if (found.version <= kServerSchemaVersion || found.minWriter <= kServerSchemaVersion) return true;
    problem = {ServerError::NewerSchema,
               "version " + std::to_string(found.version) + ", written by versions from " +
                   std::to_string(found.minWriter) + "; this program knows " + std::to_string(kServerSchemaVersion),
               ""};
    return false;
}

bool Migrate(const StatementRunner& run, ServerProblem& problem) {
    SchemaVersion found;
    if (!run("BEGIN", {}, nullptr, problem) || !run(kMigrationLock, {}, nullptr, problem) ||
        !run("CREATE TABLE IF NOT EXISTS schema_version (version integer NOT NULL, min_writer integer NOT NULL)",
             {}, nullptr, problem) ||
        !ReadVersion(run, found, problem)) {
        return false;
    }
    SchemaVersion reached = found;
    for (const Migration& migration : kMigrations) {
        if (migration.version <= found.version) continue;
        for (const std::string& statement : migration.statements()) {
            if (!run(statement, {}, nullptr, problem)) return false;
        }
        reached = {migration.version, migration.minWriter};
    }
    if (reached.version != found.version &&
        (!run("DELETE FROM schema_version", {}, nullptr, problem) ||
         !run("INSERT INTO schema_version (version, min_writer) VALUES ($1, $2)",
              {std::to_string(reached.version), std::to_string(reached.minWriter)}, nullptr, problem))) {
        return false;
    }
    return run("COMMIT", {}, nullptr, problem) && Writable(reached, problem);
}

}  // namespace

bool PrepareServerSchema(const StatementRunner& run, ServerProblem& problem) {
    SchemaVersion found;
    if (ReadVersion(run, found, problem)) {
        if (found.version >= kServerSchemaVersion) return Writable(found, problem);
    } else if (problem.sqlState != kUndefinedTable) {
        return false;
    }
    // Missing or older: migrated by one bench at a time, each looking again once it holds the lock.
    return Migrate(run, problem);
}

}  // namespace qr5820
