#pragma once
// The server's tables: made on first use and migrated forward by whichever bench comes first with a newer
// version. A version may be written by older programs down to its `min_writer`, so that benches can be
// upgraded one at a time; tables that an older program may not write to are left alone.

#include "history/server/server_connection.h"

#include <functional>
#include <string>
#include <vector>

namespace qr5820 {

// The version of the server's tables that this program makes and writes.
constexpr int kServerSchemaVersion = 1;

// Runs one statement on the connection being opened (no reconnecting half-way).
using StatementRunner =
    std::function<bool(const std::string& sql, const std::vector<std::string>& params, ServerRows* rows,
                       ServerProblem& problem)>;

// Checks the version, and migrates under an advisory lock when the tables are older or missing.
bool PrepareServerSchema(const StatementRunner& run, ServerProblem& problem);

}  // namespace qr5820
