#pragma once
// A test's own PostgreSQL server and local history file, and what the tests ask of both.

#include "history/history_store.h"
#include "history/server/server_sender.h"
#include "support/postgres_server.h"

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

namespace qr5820::test {

// A write record with a value of its own in every field; `n` makes it unique.
HistoryRecord SampleRecord(int n);

// Every field, for comparing whole records.
inline auto Fields(const HistoryRecord& r) {
    return std::tie(r.id, r.kind, r.startedMs, r.endedMs, r.host, r.program, r.programVersion, r.frontEnd,
                    r.operatorName, r.batch, r.portNamed, r.portDevice, r.usbVendor, r.usbProduct, r.usbSerial,
                    r.slot, r.model, r.identityHex, r.radioBootVersion, r.firmwareTypeBefore,
                    r.firmwareVersionBefore, r.writtenFirmwareType, r.writtenFirmwareVersion, r.writtenBootVersion,
                    r.imageSource, r.imageSha256, r.imageChecksum, r.imageVersion, r.imageBootVersion, r.loaderBaud,
                    r.transferBaud, r.outcome, r.message, r.failedStep, r.cancelQuestion, r.refusalReason,
                    r.flashTouched, r.blocksSent, r.blockCount, r.lastBlock, r.retries, r.erases, r.owner.host,
                    r.owner.pid, r.owner.startTime, r.revision);
}

// What a sender told, gathered from its thread.
class ToldMessages {
public:
    ServerSender::Tell Sink();
    std::vector<std::string> All() const;
    // One a line, for a failure's note.
    std::string Text() const;

private:
    mutable std::mutex mutex_;
    std::vector<std::string> messages_;
};

// Generous: a loaded machine is slow, a hang still fails.
constexpr std::chrono::seconds kPatience{60};
inline ServerClock::time_point Deadline() { return ServerClock::now() + kPatience; }

// Retries that come quickly, so that a case does not wait for the real pauses.
SenderTiming QuickRetries();

class ServerTest : public ::testing::Test {
protected:
    void SetUp() override;

    std::unique_ptr<HistoryStore> OpenStore(const std::string& name);
    void Insert(HistoryStore& store, const HistoryRecord& record);
    void Update(HistoryStore& store, const HistoryRecord& record);
    // The records of the local file, by id.
    std::map<std::string, HistoryRecord> LocalRecords(HistoryStore& store);

    // Makes the server's tables as a first connection would.
    void MakeTables();
    // MakeTables, and notes from then on every row the server
    // inserts or changes (id, revision) in a table `applied`.
    void WatchChanges();
    // Each id with the revisions the server applied, in order.
    std::map<std::string, std::vector<int64_t>> Applied();
    // Each id on the server with its revision.
    std::map<std::string, int64_t> ServerRevisions();
    // Every record on the server holds the local record's revision, and none is missing or extra.
    void ExpectServerMatches(HistoryStore& store);

    std::unique_ptr<PostgresServer> server;
    std::unique_ptr<HistoryStore> store;
};

}  // namespace qr5820::test
