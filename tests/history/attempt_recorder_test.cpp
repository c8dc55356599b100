// The recorder fed with the observer calls of a scripted attempt, and the record as the file then holds it.

#include "history/attempt_recorder.h"
#include "history/recording_front_end.h"
#include "update/step_names.h"
#include "update/write_procedures.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <future>
#include <vector>

namespace qr5820 {
namespace {

namespace fs = std::filesystem;

// Each test gets its own folder, named from the run's random seed and the test name. The folder is
// removed before opening, so a leftover file from an earlier run cannot add records.
class RecorderTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder = fs::temp_directory_path() / ("qr5820-recorder-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                                              "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder);
        HistoryProblem problem;
        log = HistoryLog::Open((folder / "history.sqlite").string(), problem);
        ASSERT_TRUE(log) << HistoryProblemText(problem);
    }
    void TearDown() override {
        // The log is reset before the folder is removed, so its writer finishes and lets go of the
        // file first.
        log.reset();
        fs::remove_all(folder);
    }

    // The one record of the file, as `qr5820 history` would read it.
    HistoryRecord Stored() {
        std::vector<HistoryRecord> records;
        HistoryProblem problem;
        // Stored expects exactly one record. If none comes back, it returns an empty record, so
        // the caller's checks fail instead of indexing past the end.
        EXPECT_TRUE(log->store().Query(HistoryFilter{}, records, problem)) << HistoryProblemText(problem);
        EXPECT_EQ(records.size(), 1u);
        return records.empty() ? HistoryRecord{} : records[0];
    }

    // Reports one byte sent to the radio at the given speed. Recorded speeds such as loaderBaud
    // come from these transfers.
    static void Send(AttemptRecorder& recorder, const char* baud) {
        const uint8_t byte = 0x47;
        WireTransfer transfer;
        transfer.direction = WireDirection::ToRadio;
        transfer.baud = baud;
        transfer.bytes = std::span(&byte, 1);
        recorder.OnTransfer(transfer);
    }
    // Each exchange is preceded by a transfer at the same speed. The answer is Ack on success and
    // Nak on failure, and record carries the bytes the radio returned, if any.
    static void Exchange(AttemptRecorder& recorder, ExchangeKind kind, bool succeeded, const char* baud,
                         std::vector<uint8_t> record = {}) {
        Send(recorder, baud);
        ExchangeReport report;
        report.kind = kind;
        report.succeeded = succeeded;
        report.answer = succeeded ? Reply::Ack : Reply::Nak;
        report.baud = baud;
        report.record = std::move(record);
        recorder.OnExchange(report);
    }
    // Example: "PZV7731A" padded to 48 with 0xFF gives 8 text bytes followed by 40 pad bytes.
    static std::vector<uint8_t> Padded(const std::string& text, size_t size, uint8_t pad) {
        std::vector<uint8_t> bytes(text.begin(), text.end());
        bytes.resize(size, pad);
        return bytes;
    }

    fs::path folder;
    std::unique_ptr<HistoryLog> log;
};

// These image versions come back as the written versions once a write completes.
HistoryRecord Base() {
    HistoryRecord base;
    base.imageVersion = "V1.00.00";
    base.imageBootVersion = "B1.00.00";
    base.operatorName = "ana";
    return base;
}

TEST_F(RecorderTest, AWriteThatFailsAtABlockKeepsWhatTheExchangesTold) {
    // The hash future is handed over before it has a value and is filled only after Begin. The
    // recorder therefore has to read it later, as the check before the first erase shows.
    std::promise<std::string> sha;
    AttemptRecorder recorder(*log, Base(), sha.get_future().share());
    HistoryProblem problem;
    ASSERT_TRUE(recorder.Begin(problem)) << HistoryProblemText(problem);
    // Begin stores the record at once, marked Running.
    EXPECT_EQ(Stored().outcome, RecordOutcome::Running);
    sha.set_value("computed meanwhile");

    recorder.OnStep("loader search");
    Exchange(recorder, ExchangeKind::Entry, false, "19200");  // the search's tries are no retries
    Exchange(recorder, ExchangeKind::Entry, false, "19200");
    // The entry exchange ends at the working speed; the loader answered at the entry command's.
    Send(recorder, "38400");
    Exchange(recorder, ExchangeKind::Entry, true, "19200");
    Exchange(recorder, ExchangeKind::Identity, true, "19200", Padded("PZV7731A", 48, 0xFF));
    Exchange(recorder, ExchangeKind::BootVersion, true, "19200", Padded("B0.90.00", 16, 0xFF));
    Exchange(recorder, ExchangeKind::FirmwareInfo, false, "19200");  // asked again: one retry
    Exchange(recorder, ExchangeKind::FirmwareInfo, true, "19200", Padded("V0.99.00", 16, 0x00));
    Exchange(recorder, ExchangeKind::SpeedChange, true, "230400");

    // The flash is declared touched before the first erase step. The check in the loop expects the
    // file to show this, with the identity and versions gathered so far.
    recorder.FlashAboutToBeTouched();
    for (int sector = 0; sector < 3; ++sector) {
        recorder.OnStep(EraseStepName(sector + 1));
        if (sector == 0) {
            // The erase's step begins only once the file says the flash is touched, with the radio's facts.
            const HistoryRecord beforeErase = Stored();
            EXPECT_TRUE(beforeErase.flashTouched);
            EXPECT_EQ(beforeErase.model, "PZV7731A");
            EXPECT_EQ(beforeErase.firmwareVersionBefore, "V0.99.00");
            EXPECT_EQ(beforeErase.imageSha256, "computed meanwhile");
        }
        Exchange(recorder, ExchangeKind::Erase, true, "230400");
    }
    for (int block = 1; block <= 3; ++block) {
        // Blocks 1 and 2 succeed and block 3 fails. This gives blocksSent 2, lastBlock 2 and
        // failedStep "block 3 of 10".
        recorder.OnBlock("main", block, 10);
        Exchange(recorder, ExchangeKind::Block, block < 3, "230400");
    }
    ASSERT_TRUE(recorder.Finish(OutcomeOfWrite({WriteOutcome::Failed, ResultNoResponse}), "Failed at: block 3", problem));

    const HistoryRecord r = Stored();
    EXPECT_EQ(r.outcome, RecordOutcome::Failed);
    EXPECT_EQ(r.failedStep, "block 3 of 10");
    EXPECT_EQ(r.message, "Failed at: block 3");  // no box said otherwise
    // 38400 is the speed of the transfer sent just before the successful Entry report, not the
    // report's own 19200.
    EXPECT_EQ(r.loaderBaud, 38400u);
    EXPECT_EQ(r.transferBaud, 230400u);
    EXPECT_EQ(r.identityHex.substr(0, 16), "505A563737333141");  // "PZV7731A"
    // 48 identity bytes stored as two hex digits each give 96 characters.
    EXPECT_EQ(r.identityHex.size(), 96u);
    EXPECT_EQ(r.radioBootVersion, "B0.90.00");
    EXPECT_EQ(r.firmwareTypeBefore, "COMMON");
    EXPECT_EQ(r.erases, 3);
    EXPECT_EQ(r.blocksSent, 2);
    EXPECT_EQ(r.blockCount, 10);
    EXPECT_EQ(r.lastBlock, 2);
    // The two failed Entry tries of the search do not count. The failed FirmwareInfo that was then
    // asked again does, which gives one retry.
    EXPECT_EQ(r.retries, 1);
    EXPECT_TRUE(r.writtenFirmwareVersion.empty());
    EXPECT_GT(r.endedMs, 0);
    // At least three states were stored: at Begin, when the flash was touched, and at Finish.
    EXPECT_GE(r.revision, 3);
}

TEST_F(RecorderTest, BoxesGiveTheClosingMessageAndTheCanceledQuestion) {
    struct Row {
        const char* name;
        BoxButtons buttons;
        BoxAnswer answer;
        const char* message;
        const char* question;
    };
    // A box with only OK gives the record its closing message. An OK/Cancel question answered
    // Cancel is kept as cancelQuestion, stripped of its leading space and trailing newline.
    // Answered OK, it leaves both fields empty.
    const Row rows[] = {
        {"closing message", BoxButtons::Ok, BoxAnswer::Ok, "Writing completed.", ""},
        {"question answered OK", BoxButtons::OkCancel, BoxAnswer::Ok, "", ""},
        {"question answered Cancel", BoxButtons::OkCancel, BoxAnswer::Cancel, "", "Please confirm the version change:"},
    };
    for (const Row& row : rows) {
        AttemptRecorder recorder(*log, Base());
        // A face that shows nothing: every box returns the row's answer, and the progress and lock
        // calls do nothing.
        class Answering : public FrontEnd {
        public:
            explicit Answering(BoxAnswer answer) : answer_(answer) {}
            BoxAnswer ShowMessageBox(const std::string&, const std::string&, BoxIcon, BoxButtons) override { return answer_; }
            void SetProgressRange(int) override {}
            void SetProgressPosition(int) override {}
            void LockControls(bool) override {}
            void UnlockControls(bool) override {}

        private:
            BoxAnswer answer_;
        } shown(row.answer);
        // RecordingFrontEnd passes each box on to `shown` and also tells the recorder about it,
        // which is how the answer reaches the record.
        RecordingFrontEnd ui(shown, &recorder);
        const std::string text = row.buttons == BoxButtons::OkCancel ? " Please confirm the version change:\n" : "Writing completed.";
        EXPECT_EQ(ui.ShowMessageBox(text, "title", BoxIcon::Warning, row.buttons), row.answer) << row.name;
        // Snapshot reads the recorder's record without Begin, so nothing in the file is needed
        // here.
        const HistoryRecord r = recorder.Snapshot();
        EXPECT_EQ(r.message, row.message) << row.name;
        EXPECT_EQ(r.cancelQuestion, row.question) << row.name;
    }
}

TEST_F(RecorderTest, ACompletedWriteNamesWhatWasWritten) {
    AttemptRecorder recorder(*log, Base());
    HistoryProblem problem;
    ASSERT_TRUE(recorder.Begin(problem));
    // The finish-write and boot-finish steps both run before a Completed Finish. The record then
    // names the image's versions from Base as written.
    recorder.OnStep(StepName(StepFinishWrite));
    recorder.OnStep(StepName(StepBootFinish));
    ASSERT_TRUE(recorder.Finish(RecordOutcome::Completed, "", problem));
    const HistoryRecord r = Stored();
    EXPECT_EQ(r.writtenFirmwareType, "COMMON");
    EXPECT_EQ(r.writtenFirmwareVersion, "V1.00.00");
    EXPECT_EQ(r.writtenBootVersion, "B1.00.00");
    EXPECT_TRUE(r.failedStep.empty());
}

// Whatever order the states of a record reach the log in, the newest is what the file keeps: a state that
// waits for the writer thread is dropped by a newer one written at once, and one that comes too late is not
// written over it.
TEST_F(RecorderTest, TheNewestStateOfARecordIsWhatTheFileKeeps) {
    struct Row {
        const char* name;
        bool endFirst;  // the end is written at once before the progress reaches the log
    };
    // The two orders in which the states reach the log are run in turn, each on a fresh record.
    for (const Row& row : {Row{"progress waits, then the end", false}, Row{"the end, then late progress", true}}) {
        HistoryRecord record;
        // Each row gets a new id, so the file ends up with two records.
        record.id = NewRecordId();
        record.revision = 1;
        HistoryProblem problem;
        ASSERT_TRUE(log->Insert(record, problem)) << HistoryProblemText(problem);
        HistoryRecord progress = record;
        progress.revision = 2;
        progress.lastBlock = 7;
        HistoryRecord end = record;
        end.revision = 3;
        end.lastBlock = 9;
        end.outcome = RecordOutcome::Completed;
        // UpdateLater leaves revision 2 for the writer thread, while Update writes revision 3 at
        // once. The waiting progress must be dropped rather than written after it.
        if (!row.endFirst) log->UpdateLater(progress);
        ASSERT_TRUE(log->Update(end, problem)) << HistoryProblemText(problem);
        // Here the older revision 2 arrives after revision 3 is in the file and must not replace
        // it.
        if (row.endFirst) log->UpdateLater(progress);
    }
    log.reset();  // the writer writes what still waits, then ends
    HistoryProblem problem;
    // A separate store reopens the file, showing what the log actually wrote before its writer
    // ended.
    std::unique_ptr<HistoryStore> store = HistoryStore::Open((folder / "history.sqlite").string(), problem);
    ASSERT_TRUE(store) << HistoryProblemText(problem);
    std::vector<HistoryRecord> stored;
    ASSERT_TRUE(store->Query(HistoryFilter{}, stored, problem));
    ASSERT_EQ(stored.size(), 2u);
    for (const HistoryRecord& r : stored) {
        EXPECT_EQ(r.outcome, RecordOutcome::Completed) << r.id;
        EXPECT_EQ(r.lastBlock, 9) << r.id;
    }
}

}  // namespace
}  // namespace qr5820
