#pragma once
// `qr5820 history` for scripts and spreadsheets: every field of every record as CSV (RFC 4180, a header line
// of field names) or as JSON Lines (one object per record, "event":"record"), and the summary the same ways.
// Text is data: quoted in CSV exactly as stored, escaped in JSON.

#include "history/history_query.h"
#include "history/history_record.h"

#include <string>
#include <vector>

namespace qr5820 {

std::string RecordsCsv(const std::vector<HistoryRecord>& records);
std::string RecordJson(const HistoryRecord& record);  // one line

std::string SummaryCsv(const std::vector<SummaryRow>& rows, SummaryBy by);
std::string SummaryJson(const SummaryRow& row, SummaryBy by);  // one line, "event":"summary"

// A field for CSV: quoted, with its quotes doubled, when it holds a comma, a quote or a control character
// (line breaks among them), and a semicolon for spreadsheets that split on those.
std::string CsvField(const std::string& text);

}  // namespace qr5820
