#pragma once
// `qr5820 history --server`: the shared history read with the same filter as the local file.

#include "history/history_query.h"
#include "history/history_record.h"

#include <string>
#include <vector>

namespace qr5820 {

// Newest first. False with `error` ("history server ...: ...", no password) when the server cannot be used.
bool QueryServer(const std::string& conninfo, const HistoryFilter& filter, std::vector<HistoryRecord>& records,
                 std::string& error);

}  // namespace qr5820
