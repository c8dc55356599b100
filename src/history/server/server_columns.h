#pragma once
// The columns of the server's `attempts` table, one row per field of HistoryRecord. The schema, the upsert
// and the reader are all built from this one table, so a field cannot go missing on one of the ways.

#include "history/history_record.h"

#include <span>
#include <string>
#include <string_view>

namespace qr5820 {

// How a column's text is read from and written into a record.
struct RecordField {
    std::string (*get)(const HistoryRecord& record);              // the value as the server reads text
    bool (*set)(HistoryRecord& record, const std::string& text);  // false when the text does not fit
};

struct ServerColumn {
    const char* name;
    const char* sqlType;  // as in CREATE TABLE: "uuid", "text", "bigint", "integer", "boolean"
    RecordField field;
};

// The table; "id" comes first.
std::span<const ServerColumn> ServerColumns();

// Text as a server in UTF-8 takes it: valid UTF-8 stays byte for byte; a NUL or a byte that is not part of a
// valid sequence becomes U+FFFD, so that one odd file name cannot hold back every record behind it.
std::string ServerText(std::string_view text);

}  // namespace qr5820
