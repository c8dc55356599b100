#pragma once
// The SQLite side of the `attempts` table: binding a record to a statement and reading it back, by the one
// list of columns (record_columns.h).

#include "history/history_record.h"
#include "history/record_columns.h"
#include "history/sqlite_handles.h"

#include <string>

namespace qr5820 {

// "id, kind, started_ms, ..." for a SELECT; a record is read from columns 0.. in this order.
const std::string& RecordColumnList();

// INSERT of every column from its named parameter (":id", ":kind", ...).
const std::string& InsertRecordSql();
// UPDATE of every column but the id, for WHERE id = :id.
const std::string& UpdateRecordSql();

void BindRecord(Statement& statement, const HistoryRecord& record);
// The current row of a statement that selected RecordColumnList() first.
HistoryRecord ReadRecord(const Statement& statement);

}  // namespace qr5820
