/*
 * Builds the data and helpers the history tests share. FullRecord and RunningRecord make records
 * to insert. ColumnTexts flattens a record through VisitColumns into column and text pairs, so two
 * records can be compared column by column. RunSql reaches the file through a sqlite3 connection
 * of its own, apart from any HistoryStore. HistoryFixture sets path_ in SetUp, so OpenStore and
 * AllRecords work only after SetUp has run; both report trouble with EXPECT_TRUE, which lets a
 * test go on with a null store or an empty list, so callers ASSERT on what they get.
 */
#include "history_fixture.h"

#include "history/history_columns.h"
#include "support/temp_files.h"

#include <sqlite3.h>
#include <type_traits>

namespace qr5820::test {

HistoryRecord FullRecord() {
    HistoryRecord record;
    record.id = NewRecordId();
    record.kind = RecordKind::Refusal;
    record.startedMs = 1'765'620'000'123;
    // Ends 61,333 ms after the start (…061'456 minus …000'123), so the span has both seconds and
    // milliseconds in it.
    record.endedMs = 1'765'620'061'456;
    record.host = "bench-7";
    record.program = "qr5820";
    record.programVersion = "0.1.0";
    record.frontEnd = "station";
    record.operatorName = "O'Brien\"; DROP TABLE attempts; --";
    record.batch = "lot 12;\nsecond line";
    record.portNamed = "3";
    record.portDevice = "/dev/ttyUSB2";
    record.usbVendor = "0403";
    record.usbProduct = "6001";
    record.usbSerial = "A50285BI";
    record.slot = "pci-0000:00:14.0-usb-0:1.4:1.0";
    record.model = "PZV7731A\x1b[2J\x1b]0;owned\x07";
    record.identityHex = "505A56373733314100";
    record.radioBootVersion = "B1.02";
    record.firmwareTypeBefore = "M";
    record.firmwareVersionBefore = "V1.00.00";
    record.writtenFirmwareType = "N";
    record.writtenFirmwareVersion = "V1.00.01";
    record.writtenBootVersion = "B1.03";
    // The explicit length of 22 keeps the NUL and the 11 bytes after it; built from the literal
    // alone, the string would stop at "/home/a/fw".
    record.imageSource = std::string("/home/a/fw\0hidden.srec", 22);
    record.imageSha256 = "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855";
    record.imageChecksum = "A759";
    record.imageVersion = "V1.00.01";
    record.imageBootVersion = "B1.03";
    record.loaderBaud = 19200;
    record.transferBaud = 230400;
    record.outcome = RecordOutcome::Abandoned;
    record.message = "bytes that are not UTF-8: \xff\xfe\xc3";
    record.failedStep = "main block transfer";
    record.cancelQuestion = "Continue?";
    record.refusalReason = "wrong model";
    record.flashTouched = true;
    record.blocksSent = 311;
    record.blockCount = 3968;
    record.lastBlock = 310;
    record.retries = 4;
    record.erases = 7;
    // Owner host, process id and start time: the identity the interrupted rule checks.
    record.owner = {"bench-7", 4242, 987654321};
    record.revision = 6;
    return record;
}

HistoryRecord RunningRecord(int64_t startedMs) {
    HistoryRecord record;
    record.id = NewRecordId();
    record.startedMs = startedMs;
    record.owner = ThisProcess();
    // The host is taken from the owner, so the record looks like one this process wrote on this
    // host.
    record.host = record.owner.host;
    record.program = "qr5820";
    record.frontEnd = "cli";
    return record;
}

std::vector<std::pair<std::string, std::string>> ColumnTexts(const HistoryRecord& record) {
    std::vector<std::pair<std::string, std::string>> texts;
    VisitColumns(record, [&](const char* column, const auto& field) {
        using Field = std::decay_t<decltype(field)>;
        // Each branch is chosen at compile time by the field's type: enums print by name, and any
        // other type must be accepted by std::to_string.
        if constexpr (std::is_same_v<Field, std::string>) {
            texts.emplace_back(column, field);
        } else if constexpr (std::is_same_v<Field, RecordKind>) {
            texts.emplace_back(column, RecordKindName(field));
        } else if constexpr (std::is_same_v<Field, RecordOutcome>) {
            texts.emplace_back(column, RecordOutcomeName(field));
        } else {
            texts.emplace_back(column, std::to_string(field));
        }
    });
    return texts;
}

bool RunSql(const std::string& path, const std::string& sql, std::string* error) {
    sqlite3* db = nullptr;
    // The && skips sqlite3_exec when the open failed; SQLITE_OPEN_CREATE makes an empty database
    // if the file does not exist yet.
    bool ran = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) == SQLITE_OK &&
               sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
    if (!ran && error) *error = sqlite3_errmsg(db);
    // Closes the handle on success and failure alike, since sqlite3_open_v2 usually hands one back
    // even when it fails.
    sqlite3_close_v2(db);
    return ran;
}

void HistoryFixture::SetUp() { path_ = TempPath("history.sqlite"); }

std::unique_ptr<HistoryStore> HistoryFixture::OpenStore(OwnerAlive alive) {
    HistoryProblem problem;
    auto store = HistoryStore::Open(path_, problem, alive);
    EXPECT_TRUE(store) << HistoryProblemText(problem);
    return store;
}

std::vector<HistoryRecord> HistoryFixture::AllRecords(HistoryStore& store) {
    std::vector<HistoryRecord> records;
    HistoryProblem problem;
    EXPECT_TRUE(store.Query({}, records, problem)) << HistoryProblemText(problem);
    return records;
}

}  // namespace qr5820::test
