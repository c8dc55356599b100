/*
 * Builds one multi-row INSERT over the server columns, runs it with every value bound as a
 * parameter, and tells a refusal caused by one record's values from other failures. UpsertRecords
 * flattens each record's values in column order, which must match the order of the placeholders
 * UpsertStatement writes.
 */
#include "history/server/record_upsert.h"

#include "history/server/server_columns.h"

#include <iterator>

namespace qr5820 {
namespace {

std::string UpsertStatement(size_t recordCount) {
    const auto columns = ServerColumns();
    std::string names, updates;
    for (const ServerColumn& column : columns) {
        if (!names.empty()) names += ", ";
        names += column.name;
        if (column.name == "id") continue;
        // On conflict every column but id is overwritten from the incoming row; the trailing ", "
        // is closed by received_at.
        updates += column.name + " = EXCLUDED." + column.name + ", ";
    }
    std::string sql = "INSERT INTO attempts (" + names + ") VALUES ";
    int parameter = 0;
    for (size_t record = 0; record < recordCount; ++record) {
        sql += record ? ", (" : "(";
        for (size_t c = 0; c < columns.size(); ++c) {
            // Placeholders are numbered across records: with 3 columns, two records give
            // ($1,$2,$3), ($4,$5,$6), each cast to its column's server type.
            sql += (c ? ", $" : "$") + std::to_string(++parameter) + "::" + columns[c].sqlType;
        }
        sql += ")";
    }
    // A stored row whose revision is equal or newer is left alone, so resending changes nothing.
    return sql + " ON CONFLICT (id) DO UPDATE SET " + updates +
           "received_at = now() WHERE attempts.revision < EXCLUDED.revision";
}

}  // namespace

bool UpsertRecords(ServerConnection& connection, const std::vector<HistoryRecord>& records, ServerProblem& problem) {
    // An empty batch sends no statement at all.
    if (records.empty()) return true;
    std::vector<std::string> values;
    values.reserve(records.size() * ServerColumns().size());
    for (const HistoryRecord& record : records) {
        std::vector<std::string> recordValues = ServerValues(record);
        std::move(recordValues.begin(), recordValues.end(), std::back_inserter(values));
    }
    return connection.Run(UpsertStatement(records.size()), values, nullptr, problem);
}

bool IsRecordProblem(const ServerProblem& problem) {
    // Classes 22 (data exception: a value the column cannot take) and 23 (a constraint of a record's own).
    return problem.error == ServerError::Refused &&
           (problem.sqlState.starts_with("22") || problem.sqlState.starts_with("23"));
}

}  // namespace qr5820
