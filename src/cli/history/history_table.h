#pragma once
// `qr5820 history` for people: the records as a table that fits the terminal, newest first, and the summary
// per day or per batch. Every text from a record is shown escaped (shown_text.h).

#include "history/history_query.h"
#include "history/history_record.h"

#include <string>
#include <vector>

namespace qr5820 {

// columns: the terminal's width; 0: no limit (output to a file or a pipe).
std::string RecordTable(const std::vector<HistoryRecord>& records, int columns);

// What the outcome column says: "completed", "failed at block 6 of 7936", "interrupted at block 812: the radio
// may be half-written", ...
std::string OutcomeText(const HistoryRecord& record);

std::string SummaryTable(const std::vector<SummaryRow>& rows, SummaryBy by, int columns);

}  // namespace qr5820
