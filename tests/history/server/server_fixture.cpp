#include "server_fixture.h"

#include "support/temp_files.h"

#include <cstdio>

namespace qr5820::test {

HistoryRecord SampleRecord(int n) {
    char id[40];
    std::snprintf(id, sizeof id, "5820a1b2-0000-4000-8000-%012d", n);
    HistoryRecord r;
    r.id = id;
    r.kind = n % 7 == 3 ? RecordKind::Info : RecordKind::Write;
    r.startedMs = 1'765'000'000'000 + int64_t{n} * 61'000;
    r.endedMs = r.startedMs + 40'000 + n;
    r.host = "bench-" + std::to_string(n % 3);
    r.program = "qr5820";
    r.programVersion = "0.1.0";
    r.frontEnd = "cli";
    r.operatorName = n % 2 ? "ana" : "bo";
    r.batch = "box-" + std::to_string(n % 4);
    r.portNamed = std::to_string(n % 8 + 1);
    r.portDevice = "/dev/ttyUSB" + std::to_string(n % 8);
    r.usbVendor = "0403";
    r.usbProduct = "6001";
    r.usbSerial = "A10" + std::to_string(n);
    r.slot = "pci-0000:00:14.0-usb-0:" + std::to_string(n % 8 + 1) + ":1.0";
    r.model = "QR-5820";
    r.identityHex = "51522D35383230000000000000000000" + std::to_string(n);
    r.radioBootVersion = "B1.02";
    r.firmwareTypeBefore = "U";
    r.firmwareVersionBefore = "V1.00.00";
    r.writtenFirmwareType = "U";
    r.writtenFirmwareVersion = "V1.00.01";
    r.writtenBootVersion = n % 5 ? "" : "B1.03";
    r.imageSource = "/srv/firmware/release-" + std::to_string(n) + ".srec";
    r.imageSha256 = std::string(64, 'a' + n % 6);
    r.imageChecksum = "A759";
    r.imageVersion = "V1.00.01";
    r.imageBootVersion = "B1.03";
    r.loaderBaud = 19200;
    r.transferBaud = 921600;
    r.outcome = n % 4 == 1 ? RecordOutcome::Failed : RecordOutcome::Completed;
    r.message = n % 4 == 1 ? "Writing failed." : "Writing completed.";
    r.failedStep = n % 4 == 1 ? "main block transfer" : "";
    r.cancelQuestion = "";
    r.refusalReason = "";
    r.flashTouched = true;
    r.blocksSent = 7936 - n % 4;
    r.blockCount = 7936;
    r.lastBlock = 7935 - n % 4;
    r.retries = n % 3;
    r.erases = 8;
    r.owner = {r.host, 4000 + n, 900'000 + n};
    r.revision = 1;
    return r;
}

ServerSender::Tell ToldMessages::Sink() {
    return [this](const std::string& message) {
        std::lock_guard lock(mutex_);
        messages_.push_back(message);
    };
}

std::vector<std::string> ToldMessages::All() const {
    std::lock_guard lock(mutex_);
    return messages_;
}

std::string ToldMessages::Text() const {
    std::string text = "told:";
    for (const std::string& message : All()) text += "\n  " + message;
    return text;
}

SenderTiming QuickRetries() {
    SenderTiming timing;
    timing.firstRetry = std::chrono::milliseconds(20);
    timing.longestRetry = std::chrono::milliseconds(200);
    return timing;
}

void ServerTest::SetUp() {
    if (PostgresServer::BinaryFolder().empty()) {
        GTEST_SKIP() << "PostgreSQL is not installed (no /usr/lib/postgresql/*/bin): scripts/install-deps installs it";
    }
    server = std::make_unique<PostgresServer>();
    ASSERT_TRUE(server->ok()) << server->problem();
    store = OpenStore("history.sqlite");
    ASSERT_TRUE(store);
}

std::unique_ptr<HistoryStore> ServerTest::OpenStore(const std::string& name) {
    HistoryProblem problem;
    auto opened = HistoryStore::Open(TempPath(name), problem, [](const ProcessIdentity&) { return true; });
    EXPECT_TRUE(opened) << HistoryProblemText(problem);
    return opened;
}

void ServerTest::Insert(HistoryStore& into, const HistoryRecord& record) {
    HistoryProblem problem;
    ASSERT_TRUE(into.Insert(record, problem)) << HistoryProblemText(problem);
}

void ServerTest::Update(HistoryStore& into, const HistoryRecord& record) {
    HistoryProblem problem;
    ASSERT_TRUE(into.Update(record, problem)) << HistoryProblemText(problem);
}

std::map<std::string, HistoryRecord> ServerTest::LocalRecords(HistoryStore& from) {
    std::vector<HistoryRecord> records;
    HistoryProblem problem;
    EXPECT_TRUE(from.Query({}, records, problem)) << HistoryProblemText(problem);
    std::map<std::string, HistoryRecord> byId;
    for (HistoryRecord& record : records) byId.emplace(record.id, std::move(record));
    return byId;
}

void ServerTest::MakeTables() {
    ServerConnection first(server->Conninfo());
    ServerProblem problem;
    ASSERT_TRUE(first.Open(problem)) << ServerProblemText(problem, first.where());
}

void ServerTest::WatchChanges() {
    ASSERT_NO_FATAL_FAILURE(MakeTables());
    std::string error;
    ASSERT_TRUE(server->Admin(R"(
        CREATE TABLE applied (n bigserial, id uuid, revision bigint);
        CREATE FUNCTION note_applied() RETURNS trigger LANGUAGE plpgsql SECURITY DEFINER AS $$
        BEGIN INSERT INTO applied (id, revision) VALUES (NEW.id, NEW.revision); RETURN NEW; END $$;
        CREATE TRIGGER note_applied AFTER INSERT OR UPDATE ON attempts
            FOR EACH ROW EXECUTE FUNCTION note_applied();)", nullptr, PostgresServer::kDatabase, &error))
        << error;
}

std::map<std::string, std::vector<int64_t>> ServerTest::Applied() {
    std::vector<std::vector<std::string>> rows;
    EXPECT_TRUE(server->Admin("SELECT id, revision FROM applied ORDER BY n", &rows));
    std::map<std::string, std::vector<int64_t>> applied;
    for (const auto& row : rows) applied[row[0]].push_back(std::stoll(row[1]));
    return applied;
}

std::map<std::string, int64_t> ServerTest::ServerRevisions() {
    std::vector<std::vector<std::string>> rows;
    EXPECT_TRUE(server->Admin("SELECT id, revision FROM attempts", &rows));
    std::map<std::string, int64_t> revisions;
    for (const auto& row : rows) revisions[row[0]] = std::stoll(row[1]);
    return revisions;
}

void ServerTest::ExpectServerMatches(HistoryStore& local) {
    std::map<std::string, int64_t> expected;
    for (const auto& [id, record] : LocalRecords(local)) expected[id] = record.revision;
    EXPECT_EQ(ServerRevisions(), expected);
}

}  // namespace qr5820::test
