#include "history/server/server_schema.h"

#include "history/server/server_columns.h"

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

std::string DefaultOf(std::string_view type) {
    if (type == "text") return " NOT NULL DEFAULT ''";
    if (type == "boolean") return " NOT NULL DEFAULT false";
    return " NOT NULL DEFAULT 0";
}

// Version 1: the attempts table from the column table, the time a row last changed on the server, and the
// indexes that the shared history is asked by.
std::vector<std::string> FirstTables() {
    std::string table = "CREATE TABLE attempts (";
    for (const ServerColumn& column : ServerColumns()) {
        table += std::string(column.name) + " " + column.sqlType;
        table += std::string_view(column.name) == "id" ? " PRIMARY KEY" : DefaultOf(column.sqlType);
        table += ", ";
    }
    table += "received_at timestamptz NOT NULL DEFAULT now())";
    return {
        table,
        "CREATE INDEX attempts_started ON attempts (started_ms)",
        "CREATE INDEX attempts_host ON attempts (host)",
        "CREATE INDEX attempts_outcome ON attempts (outcome)",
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
