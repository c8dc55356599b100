/*
 * Reads records back from the server for a filter. Select builds one SELECT of every server
 * column, with each filter condition bound as a numbered parameter. QueryServer runs it on a
 * connection of its own and turns each row into a record. The first row that cannot be read fails
 * the whole query.
 */
#include "history/server/server_reader.h"

#include "history/server/server_columns.h"
#include "history/server/server_connection.h"

namespace qr5820 {
namespace {

// The statement and its bound parameters for a filter.
std::string Select(const HistoryFilter& filter, std::vector<std::string>& params) {
    std::string sql = "SELECT ";
    for (const ServerColumn& column : ServerColumns()) {
        // A size above 7 means a column name already follows "SELECT ", which is 7 characters
        // long.
        sql += std::string(sql.size() > 7 ? ", " : "") + column.name;
    }
    sql += " FROM attempts WHERE true";
    const auto bind = [&](const std::string& condition, const std::string& value) {
        params.push_back(ServerText(value));
        std::string numbered = condition;
        // Each condition carries one '?', which becomes the next parameter number; with since and
        // outcome set, the WHERE gains started_ms >= $1::bigint AND outcome = $2.
        numbered.replace(numbered.find('?'), 1, "$" + std::to_string(params.size()));
        sql += " AND " + numbered;
    };
    if (filter.sinceMs) bind("started_ms >= ?::bigint", std::to_string(*filter.sinceMs));
    if (filter.untilMs) bind("started_ms < ?::bigint", std::to_string(*filter.untilMs));
    if (filter.outcome) bind("outcome = ?", RecordOutcomeName(*filter.outcome));
    if (filter.kind) bind("kind = ?", RecordKindName(*filter.kind));
    // A port matches when it equals any one of the three columns.
    if (!filter.port.empty()) bind("? IN (port_named, port_device, slot)", filter.port);
    if (!filter.operatorName.empty()) bind("operator_name = ?", filter.operatorName);
    if (!filter.batch.empty()) bind("batch = ?", filter.batch);
    // id breaks ties between equal start times, so the order, and where a LIMIT cuts it, is the
    // same on every run.
    sql += " ORDER BY started_ms DESC, id DESC";
    if (filter.limit > 0) {
        params.push_back(std::to_string(filter.limit));
        sql += " LIMIT $" + std::to_string(params.size()) + "::integer";
    }
    return sql;
}

}  // namespace

bool QueryServer(const std::string& conninfo, const HistoryFilter& filter, std::vector<HistoryRecord>& records,
                 std::string& error) {
    ServerConnection connection(conninfo);
    std::vector<std::string> params;
    ServerRows rows;
    ServerProblem problem;
    if (!connection.Run(Select(filter, params), params, &rows, problem)) {
        error = ServerProblemText(problem, connection.where());
        return false;
    }
    records.clear();
    for (const auto& row : rows) {
        std::string badColumn;
        if (!RecordFromServer(row, records.emplace_back(), badColumn)) {
            // row[0] is the id, since id comes first in the column list.
            error = "history server " + connection.where() + ": record " + row[0] + " holds a " + badColumn +
                    " that this version does not know";
            return false;
        }
    }
    return true;
}

}  // namespace qr5820
