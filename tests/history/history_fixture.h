#pragma once
// What the history tests share: a fresh file per test, a record with every field set, a record as a list of
// column texts (so that a difference names its column), and SQL run on the file as another program would.

#include "history/history_store.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace qr5820::test {

// Every field set to a value of its own, the texts hostile: quotes, a semicolon, SQL, a newline, an
// escape sequence, a NUL byte, bytes that are not UTF-8.
HistoryRecord FullRecord();

// A plain running write record owned by this process, started at `startedMs`.
HistoryRecord RunningRecord(int64_t startedMs = 1'765'620'000'000);

// Each column's name and value as text, in the table's order.
std::vector<std::pair<std::string, std::string>> ColumnTexts(const HistoryRecord& record);

// Runs SQL through a connection of its own, as the sqlite3 tool would; false with SQLite's words in `error`.
bool RunSql(const std::string& path, const std::string& sql, std::string* error = nullptr);

class HistoryFixture : public ::testing::Test {
protected:
    void SetUp() override;

    // Opens path_ (made for each test), failing the test when it cannot.
    std::unique_ptr<HistoryStore> OpenStore(OwnerAlive alive = nullptr);
    // Every record of the file, newest first.
    std::vector<HistoryRecord> AllRecords(HistoryStore& store);

    std::string path_;
};

}  // namespace qr5820::test
