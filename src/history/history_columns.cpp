/*
 * Builds the attempts table's SQL and moves records into and out of statements, all from
 * VisitColumns. That one walk over a record's fields gives the column names, the order of the
 * columns and each field's type. The column list, the INSERT and the UPDATE text are each built
 * once on first use and cached. BindRecord binds each field to a parameter named after its column.
 * ReadRecord reads the fields back by their position.
 */
#include "history/history_columns.h"

#include <type_traits>

namespace qr5820 {
namespace {

// The names of the columns, each with the prefix and suffix given: "id, kind" or ":id, :kind" or "kind = :kind".
template <typename Format>
std::string JoinColumns(Format&& format, bool withId = true) {
    // A default record serves only to supply the column names; its values are never read.
    HistoryRecord names;
    std::string text;
    VisitColumns(names, [&](const char* column, auto&) {
        // The UPDATE leaves id out of its SET list, because id appears in its WHERE clause.
        if (!withId && std::string(column) == "id") return;
        if (!text.empty()) text += ", ";
        text += format(std::string(column));
    });
    return text;
}

}  // namespace

const std::string& RecordColumnList() {
    // The function-local static is built on the first call; C++ makes that initialisation
    // thread-safe.
    static const std::string list = JoinColumns([](const std::string& column) { return column; });
    return list;
}

const std::string& InsertRecordSql() {
    static const std::string sql = "INSERT INTO attempts (" + RecordColumnList() + ") VALUES (" +
                                   JoinColumns([](const std::string& column) { return ":" + column; }) + ")";
    return sql;
}

const std::string& UpdateRecordSql() {
    static const std::string sql =
        "UPDATE attempts SET " +
        JoinColumns([](const std::string& column) { return column + " = :" + column; }, false) + " WHERE id = :id";
    return sql;
}

void BindRecord(Statement& statement, const HistoryRecord& record) {
    VisitColumns(record, [&](const char* column, const auto& field) {
        using Field = std::decay_t<decltype(field)>;
        const std::string parameter = std::string(":") + column;
        if constexpr (std::is_same_v<Field, std::string>) {
            statement.Bind(parameter.c_str(), field);
        } else if constexpr (std::is_same_v<Field, RecordKind>) {
            // Both enum fields are stored as their names, not as their numbers.
            statement.Bind(parameter.c_str(), std::string(RecordKindName(field)));
        } else if constexpr (std::is_same_v<Field, RecordOutcome>) {
            statement.Bind(parameter.c_str(), std::string(RecordOutcomeName(field)));
        } else {
            // Bools and every integer field are bound as 64-bit integers.
            statement.Bind(parameter.c_str(), static_cast<int64_t>(field));
        }
    });
}

HistoryRecord ReadRecord(const Statement& statement) {
    HistoryRecord record;
    // Columns are read by position, so the query must select them in VisitColumns order, as
    // RecordColumnList lists them.
    int column = 0;
    VisitColumns(record, [&](const char*, auto& field) {
        using Field = std::decay_t<decltype(field)>;
        if constexpr (std::is_same_v<Field, std::string>) {
            field = statement.Text(column);
        } else if constexpr (std::is_same_v<Field, RecordKind>) {
            // A name this version does not know (a newer writer's) reads as the plain kind.
            field = RecordKindNamed(statement.Text(column)).value_or(RecordKind::Write);
        } else if constexpr (std::is_same_v<Field, RecordOutcome>) {
            // An outcome name that this code does not know reads as Failed.
            field = RecordOutcomeNamed(statement.Text(column)).value_or(RecordOutcome::Failed);
        } else if constexpr (std::is_same_v<Field, bool>) {
            field = statement.Integer(column) != 0;
        } else {
            // The stored integer is cast back to the field's own type.
            field = static_cast<Field>(statement.Integer(column));
        }
        ++column;
    });
    return record;
}

}  // namespace qr5820
