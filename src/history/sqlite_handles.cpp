#include "history/sqlite_handles.h"

#include <cstring>
#include <sqlite3.h>

namespace qr5820 {

void ConnectionCloser::operator()(sqlite3* db) const { sqlite3_close_v2(db); }

Connection OpenConnection(const std::string& path, int flags, int& code, std::string& cause) {
    sqlite3* db = nullptr;
    code = sqlite3_open_v2(path.c_str(), &db, flags, nullptr);
    Connection connection(db);
    if (code != SQLITE_OK) {
        cause = db ? sqlite3_errmsg(db) : sqlite3_errstr(code);
        return nullptr;
    }
    sqlite3_extended_result_codes(db, 0);
    return connection;
}

std::string LastError(sqlite3* db) { return sqlite3_errmsg(db); }

int Execute(sqlite3* db, const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr); }

Statement::Statement(sqlite3* db, const std::string& sql)
    : prepared_(sqlite3_prepare_v2(db, sql.c_str(), static_cast<int>(sql.size()), &statement_, nullptr)) {}

Statement::~Statement() { sqlite3_finalize(statement_); }

void Statement::Bind(const char* name, const std::string& text) {
    Bind(sqlite3_bind_parameter_index(statement_, name), text);
}

void Statement::Bind(const char* name, int64_t value) { Bind(sqlite3_bind_parameter_index(statement_, name), value); }

void Statement::Bind(int index, const std::string& text) {
    if (index > 0) sqlite3_bind_text(statement_, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
}

void Statement::Bind(int index, int64_t value) {
    if (index > 0) sqlite3_bind_int64(statement_, index, value);
}

int Statement::Step() { return statement_ ? sqlite3_step(statement_) : prepared_; }

void Statement::Reset() {
    sqlite3_reset(statement_);
    sqlite3_clear_bindings(statement_);
}

std::string Statement::Text(int column) const {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement_, column));
    return text ? std::string(text, static_cast<size_t>(sqlite3_column_bytes(statement_, column))) : std::string();
}

int64_t Statement::Integer(int column) const { return sqlite3_column_int64(statement_, column); }

int Statement::ColumnIndex(const char* name) const {
    const int count = sqlite3_column_count(statement_);
    for (int column = 0; column < count; ++column) {
        if (std::strcmp(sqlite3_column_name(statement_, column), name) == 0) return column;
    }
    return -1;
}

}  // namespace qr5820
