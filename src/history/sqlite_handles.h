#pragma once
// Thin owners of an SQLite connection and statement: every value crosses as a bound parameter or a column,
// never as SQL text.

#include <cstdint>
#include <memory>
#include <string>

struct sqlite3;
struct sqlite3_stmt;

namespace qr5820 {

struct ConnectionCloser {
    void operator()(sqlite3* db) const;
};
using Connection = std::unique_ptr<sqlite3, ConnectionCloser>;

// Opens `path` (UTF-8) with SQLite's open flags; on failure `code` and `cause` tell why and the result is null.
Connection OpenConnection(const std::string& path, int flags, int& code, std::string& cause);

// SQLite's last words on the connection: "database is locked", "file is not a database", ...
std::string LastError(sqlite3* db);

// Runs SQL that takes no parameters and returns no rows we want (pragmas, schema, BEGIN/COMMIT).
int Execute(sqlite3* db, const char* sql);

class Statement {
public:
    Statement(sqlite3* db, const std::string& sql);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    int prepared() const { return prepared_; }  // SQLITE_OK when the statement can run

    // Named parameters ":name"; one that the statement does not hold is ignored.
    void Bind(const char* name, const std::string& text);
    void Bind(const char* name, int64_t value);
    void Bind(int index, const std::string& text);  // from 1
    void Bind(int index, int64_t value);

    int Step();  // SQLITE_ROW, SQLITE_DONE or an error
    void Reset();

    std::string Text(int column) const;  // from 0; bytes as stored, a NUL included
    int64_t Integer(int column) const;
    int ColumnIndex(const char* name) const;  // -1 when the result has no such column

private:
    sqlite3_stmt* statement_ = nullptr;
    int prepared_;
};

}  // namespace qr5820
