#pragma once
// The first look at a history file: its SQLite header read as bytes, without SQLite opening it as a database
// (which would make the -wal and -shm files beside it). Most files that are not ours, a newer program's, or
// cut short are refused here, leaving the folder exactly as it was.

#include "history/history_store.h"

#include <cstdint>
#include <string>

namespace qr5820 {

// PRAGMA application_id of our files ("QR58"): tells them from other programs' SQLite files.
constexpr int64_t kHistoryApplicationId = 0x51523538;

// False with `problem` when the header alone shows that the file must be left alone. A file with a -wal file
// beside it is in use: another process may be writing it, and its newest application id and version may be in
// the -wal, so only SQLite can judge it.
bool LookAtHeader(const std::string& path, int schemaVersion, HistoryProblem& problem);

}  // namespace qr5820
