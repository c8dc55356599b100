#pragma once
// The record as the server's `attempts` table holds it: a column per field of the one column list
// (history/record_columns.h), with the server's type for each and every value as the server's text.

#include "history/history_record.h"

#include <string>
#include <string_view>
#include <vector>

namespace qr5820 {

struct ServerColumn {
    std::string name;
    std::string sqlType;  // as the server names it: "uuid", "text", "bigint", "integer", "boolean"
};

// In the column list's order; "id" comes first.
const std::vector<ServerColumn>& ServerColumns();

// The values of a record in that order, as the server reads text.
std::vector<std::string> ServerValues(const HistoryRecord& record);

// A record from a row of values in that order; false with the column whose value this version cannot read.
bool RecordFromServer(const std::vector<std::string>& row, HistoryRecord& record, std::string& badColumn);

// Text as a server in UTF-8 takes it: valid UTF-8 stays byte for byte; a NUL or a byte that is not part of a
// valid sequence becomes U+FFFD, so that one odd file name cannot hold back every record behind it.
std::string ServerText(std::string_view text);

}  // namespace qr5820
