#pragma once
// What `qr5820 history` asks of a history, the local file or a shared server alike.

#include "history/history_record.h"

#include <cstdint>
#include <optional>
#include <string>

namespace qr5820 {

struct HistoryFilter {
    std::optional<int64_t> sinceMs;  // started at or after (UTC ms)
    std::optional<int64_t> untilMs;  // started before
    std::optional<RecordOutcome> outcome;
    std::optional<RecordKind> kind;  // e.g. writes only, for a summary of write attempts
    std::string port;                // matches the port as named or as resolved, or the slot
    std::string operatorName;
    std::string batch;
    int limit = 0;                   // 0: no limit
};

enum class SummaryBy { Day, Batch };

struct SummaryRow {
    std::string key;        // "2026-12-13" (local day) or the batch label
    int attempts = 0;
    int completed = 0;
    int failed = 0;         // failed and abandoned
    int interrupted = 0;
    double medianSeconds = 0;  // of the attempts that ended
    std::string versionsWritten;  // "V1.00.00 (12), V1.00.01 (3)"
};

}  // namespace qr5820
