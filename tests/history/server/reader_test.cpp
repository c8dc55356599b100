// What comes back from the shared history: every field as sent, hostile text as given, the same answers to
// a filter as the local file gives, and tables of a newer version left alone.

#include "history/server/server_columns.h"
#include "history/server/server_reader.h"
#include "history/server/server_schema.h"
#include "history/server/server_sync.h"
#include "server_fixture.h"

#include <algorithm>

namespace qr5820::test {
namespace {

// Every text field of a record.
constexpr std::string HistoryRecord::*kTextFields[] = {
    &HistoryRecord::host,          &HistoryRecord::program,           &HistoryRecord::programVersion,
    &HistoryRecord::frontEnd,      &HistoryRecord::operatorName,      &HistoryRecord::batch,
    &HistoryRecord::portNamed,     &HistoryRecord::portDevice,        &HistoryRecord::usbVendor,
    &HistoryRecord::usbProduct,    &HistoryRecord::usbSerial,         &HistoryRecord::slot,
    &HistoryRecord::model,         &HistoryRecord::identityHex,       &HistoryRecord::radioBootVersion,
    &HistoryRecord::firmwareTypeBefore, &HistoryRecord::firmwareVersionBefore,
    &HistoryRecord::writtenFirmwareType, &HistoryRecord::writtenFirmwareVersion,
    &HistoryRecord::writtenBootVersion, &HistoryRecord::imageSource,  &HistoryRecord::imageSha256,
    &HistoryRecord::imageChecksum, &HistoryRecord::imageVersion,      &HistoryRecord::imageBootVersion,
    &HistoryRecord::message,       &HistoryRecord::failedStep,        &HistoryRecord::cancelQuestion,
    &HistoryRecord::refusalReason,
};

// Writes the text into every field that kTextFields lists, with a suffix, and into the owner's
// host, so one case's text passes through each text column.
HistoryRecord WithText(HistoryRecord record, const std::string& text) {
    for (auto field : kTextFields) record.*field = text + " (" + std::to_string(&field - kTextFields) + ")";
    record.owner.host = text;
    return record;
}

// A failed query is reported with the server's error and gives an empty list, so the test goes on
// to its own checks.
std::vector<HistoryRecord> FromServer(const std::string& conninfo, const HistoryFilter& filter = {}) {
    std::vector<HistoryRecord> records;
    std::string error;
    EXPECT_TRUE(QueryServer(conninfo, filter, records, error)) << error;
    return records;
}

// onServer differs from sent only where the server keeps other bytes than were given.
struct TextCase {
    const char* name;
    std::string sent;
    std::string onServer;
};

// Where text is not valid UTF-8, the server's copy holds U+FFFD (EF BF BD) in its place. In
// "ab\xFF\xC3(", the \xFF and the \xC3 that no continuation byte follows each become one, and the
// NUL becomes one too.
const TextCase kTexts[] = {
    {"plain", "bench 3", "bench 3"},
    {"quotes and semicolons", "x'); DROP TABLE attempts; --\"", "x'); DROP TABLE attempts; --\""},
    {"newlines, tabs, backslashes", "a\nb\r\nc\td\\e", "a\nb\r\nc\td\\e"},
    {"terminal escapes", "\x1b[2J\x1b]0;title\x07\x1b[31mred", "\x1b[2J\x1b]0;title\x07\x1b[31mred"},
    {"parameter lookalikes", "$1 $$x$$ %s ? :name", "$1 $$x$$ %s ? :name"},
    {"unicode", "Jos\xC3\xA9 \xF0\x9F\x93\xBB", "Jos\xC3\xA9 \xF0\x9F\x93\xBB"},
    {"not UTF-8", "ab\xFF\xC3(", "ab\xEF\xBF\xBD\xEF\xBF\xBD("},
    {"nul", std::string("a\0b", 3), "a\xEF\xBF\xBD" "b"},
};

// Each case's text in every text field of one record; all go in one batch, and none holds back another.
TEST_F(ServerTest, RecordsComeBackAsSentWithTextAsTheServerKeepsIt) {
    for (size_t n = 0; n < std::size(kTexts); ++n) Insert(*store, WithText(SampleRecord(n), kTexts[n].sent));
    std::string error;
    // Every record is sent by one SyncNow, whose result is the count sent; an error text may still
    // come back, so it is checked to be empty.
    ASSERT_EQ(SyncNow(*store, server->Conninfo(), error), int(std::size(kTexts))) << error;
    EXPECT_EQ(error, "");

    const auto records = FromServer(server->Conninfo());
    ASSERT_EQ(records.size(), std::size(kTexts));
    for (size_t n = 0; n < std::size(kTexts); ++n) {
        SCOPED_TRACE(kTexts[n].name);
        // Query results come newest first, so case n sits n places from the end; this holds while
        // SampleRecord's start times rise with n.
        const HistoryRecord& back = records[records.size() - 1 - n];  // newest first
        // Compares the whole record through Fields against the same sample carrying the text as
        // the server keeps it.
        EXPECT_EQ(Fields(back), Fields(WithText(SampleRecord(n), kTexts[n].onServer)));
    }
}

// Forty records of eight ports, two operators, four batches and a few outcomes over forty minutes.
class FilterTest : public ServerTest {
protected:
    void SetUp() override {
        ServerTest::SetUp();
        // ServerTest::SetUp may skip the test or fail fatally; returning keeps the loop from using
        // a store or server that is not there.
        if (IsSkipped() || HasFatalFailure()) return;
        for (int n = 0; n < 40; ++n) {
            HistoryRecord record = SampleRecord(n);
            // Records 7, 17, 27 and 37 become interrupted, four in all, so the interrupted filter
            // has something to find.
            if (n % 10 == 7) record.outcome = RecordOutcome::Interrupted;
            Insert(*store, record);
        }
        std::string error;
        ASSERT_EQ(SyncNow(*store, server->Conninfo(), error), 40) << error;
    }

    static std::vector<std::string> Ids(const std::vector<HistoryRecord>& records) {
        std::vector<std::string> ids;
        for (const HistoryRecord& record : records) ids.push_back(record.id);
        return ids;
    }
};

// Each filter goes to the local store and to the server, and the id lists must match in content
// and order, limit included.
TEST_F(FilterTest, TheServerAnswersAsTheLocalHistoryDoes) {
    // Start times of records 10 and 30, bounds inside the forty.
    const int64_t t10 = SampleRecord(10).startedMs, t30 = SampleRecord(30).startedMs;
    const auto with = [](auto edit) {
        HistoryFilter filter;
        edit(filter);
        return filter;
    };
    const std::pair<const char*, HistoryFilter> filters[] = {
        {"everything", {}},
        {"latest five", with([](auto& f) { f.limit = 5; })},
        {"since", with([&](auto& f) { f.sinceMs = t30; })},
        {"until", with([&](auto& f) { f.untilMs = t10; })},
        {"between, limited", with([&](auto& f) { f.sinceMs = t10, f.untilMs = t30, f.limit = 4; })},
        {"failed", with([](auto& f) { f.outcome = RecordOutcome::Failed; })},
        {"interrupted", with([](auto& f) { f.outcome = RecordOutcome::Interrupted; })},
        {"readings", with([](auto& f) { f.kind = RecordKind::Info; })},
        {"port as named", with([](auto& f) { f.port = "3"; })},
        {"port as resolved", with([](auto& f) { f.port = "/dev/ttyUSB4"; })},
        {"slot", with([](auto& f) { f.port = SampleRecord(5).slot; })},
        {"operator", with([](auto& f) { f.operatorName = "ana"; })},
        {"batch", with([](auto& f) { f.batch = "box-2"; })},
        {"operator and batch", with([](auto& f) { f.operatorName = "bo", f.batch = "box-2"; })},
        {"nothing", with([](auto& f) { f.batch = "box-9"; })},
    };
    for (const auto& [name, filter] : filters) {
        SCOPED_TRACE(name);
        std::vector<HistoryRecord> local;
        HistoryProblem problem;
        ASSERT_TRUE(store->Query(filter, local, problem)) << HistoryProblemText(problem);
        EXPECT_EQ(Ids(FromServer(server->Conninfo(), filter)), Ids(local));
    }
}

// A field added to the record without a migration that adds its column would fail every insert.
TEST_F(ServerTest, TheServerTablesHoldEveryFieldOfTheRecord) {
    ASSERT_NO_FATAL_FAILURE(MakeTables());
    std::vector<std::vector<std::string>> columns;
    // received_at is left out of the comparison; the rest must match ServerColumns by name and by
    // information_schema's data_type, both sorted by name.
    ASSERT_TRUE(server->Admin("SELECT column_name, data_type FROM information_schema.columns "
                              "WHERE table_name = 'attempts' AND column_name <> 'received_at' ORDER BY column_name",
                              &columns));
    std::vector<std::vector<std::string>> expected;
    for (const ServerColumn& column : ServerColumns()) expected.push_back({column.name, column.sqlType});
    // Sorts pairs by name first, which matches ORDER BY column_name as long as names are unique.
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(columns, expected);
}

struct SchemaCase {
    const char* name;
    int version;
    int minWriter;
    bool written;
};

// gtest prints a parameter through PrintTo, so failure messages show the case's name rather than
// its bytes.
void PrintTo(const SchemaCase& c, std::ostream* out) { *out << c.name; }

class NewerSchemaTest : public ServerTest, public ::testing::WithParamInterface<SchemaCase> {};

// Benches are upgraded one at a time: tables an older program may still write take its records, others
// are left as they are.
TEST_P(NewerSchemaTest, OlderProgramsWriteOnlyWhereTheNewerOneAllows) {
    const SchemaCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(MakeTables());
    // For example "V+1, V" for the first case, V being kServerSchemaVersion, fed to the row-value
    // UPDATE below.
    const std::string version = std::to_string(c.version) + ", " + std::to_string(c.minWriter);
    ASSERT_TRUE(server->Admin("UPDATE schema_version SET (version, min_writer) = (" + version + ")"));
    Insert(*store, SampleRecord(1));

    std::string error;
    const int sent = SyncNow(*store, server->Conninfo(), error);
    std::vector<std::vector<std::string>> rows;
    // The sync must leave schema_version as the newer program set it, whether it wrote or not.
    ASSERT_TRUE(server->Admin("SELECT version || ', ' || min_writer FROM schema_version", &rows));
    EXPECT_EQ(rows, (std::vector<std::vector<std::string>>{{version}}));
    if (c.written) {
        EXPECT_EQ(sent, 1) << error;
        EXPECT_EQ(ServerRevisions().size(), 1u);
    } else {
        // Refused: -1 with the newer-version text, nothing on the server, and the record still
        // counted as unsent for a later run.
        EXPECT_EQ(sent, -1);
        EXPECT_NE(error.find("made by a newer version of this program"), std::string::npos) << error;
        EXPECT_TRUE(ServerRevisions().empty());
        EXPECT_EQ(store->UnsentCount(), 1);
    }
}

// Both cases claim a schema one newer than this program, so min_writer alone decides: it is this
// version in the first case and above it in the second. The name lambda turns each case's name
// into the test's name.
INSTANTIATE_TEST_SUITE_P(Cases, NewerSchemaTest,
                         ::testing::Values(SchemaCase{"WritableByThisVersion", kServerSchemaVersion + 1,
                                                      kServerSchemaVersion, true},
                                           SchemaCase{"NotForThisVersion", kServerSchemaVersion + 1,
                                                      kServerSchemaVersion + 1, false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace qr5820::test
