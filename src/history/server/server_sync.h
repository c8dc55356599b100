#pragma once
// `qr5820 history sync`: sends what waits in the local history now, on the caller's thread.

#include "history/history_store.h"

#include <string>

namespace qr5820 {

// The count of records the server acknowledged. -1 and `error` when the server could not be used (records
// sent before that stay sent); a count and `error` naming the records the server would not take, which keep
// waiting in the local history.
int SyncNow(HistoryStore& store, const std::string& conninfo, std::string& error);

}  // namespace qr5820
