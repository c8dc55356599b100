// Rules of the Write driver that need no radio: table running, result texts, the model
// check, the version texts, and the blocking mailbox between a worker and the front end.

#include "protocol/loader_link.h"
#include "support/recording_front_end.h"
#include "update/messages.h"
#include "update/prewrite_steps.h"
#include "update/updater.h"
#include "update/worker.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qr5820 {
namespace {

// As in the other fixtures, the Updater is declared last so that state, link and ui exist before
// it is built from them.
class DriverFixture : public ::testing::Test {
protected:
    UpdaterState state;
    LoaderLink link;
    test::RecordingFrontEnd ui;
    Updater updater{state, link, ui};
};

// Each step appends its letter here, so the joined trail shows which steps ran and in what order;
// it is cleared before every case.
std::vector<std::string> trail;
// A step's return value means passed or failed, and the ResultCode it writes is a separate
// outcome; the four steps cover each combination that RunSteps must tell apart.
bool PassA(Updater&, ResultCode&) { trail.push_back("A"); return true; }
bool CancelB(Updater&, ResultCode& code) { trail.push_back("B"); code = ResultCanceled; return true; }
bool FailC(Updater&, ResultCode&) { trail.push_back("C"); return false; }
bool CodeButPassD(Updater&, ResultCode& code) { trail.push_back("D"); code = ResultNoResponse; return true; }

TEST_F(DriverFixture, RunStepsStopsAtAFailureOrACancelAndKeepsEarlierCodes) {
    const struct {
        const char* name;
        std::vector<StepFunction> table;
        OnCancel onCancel;
        bool result;
        std::string trail;
        ResultCode code;
    } cases[] = {
        {"all pass", {PassA, PassA}, OnCancel::Stop, true, "AA", ResultNone},
        {"failure stops", {PassA, FailC, PassA}, OnCancel::Stop, false, "AC", ResultNone},
        {"cancel stops even when the step passed", {CancelB, PassA}, OnCancel::Stop, true, "B", ResultCanceled},
        {"cancel ignored by write tables", {CancelB, PassA}, OnCancel::GoOn, true, "BA", ResultCanceled},
        {"a code written by a passing step stays", {CodeButPassD, PassA}, OnCancel::Stop, true, "DA", ResultNoResponse},
    };
    // For example, in "cancel stops even when the step passed", CancelB returns true but sets
    // ResultCanceled. Under OnCancel::Stop, RunSteps then returns true and runs nothing further
    // (trail "B"). Under GoOn it carries on (trail "BA").
    for (const auto& c : cases) {
        trail.clear();
        // The code starts at ResultNone for each case. The "failure stops" case shows that a step
        // returning false does not set a code by itself.
        ResultCode code = ResultNone;
        EXPECT_EQ(RunSteps(c.table, updater, code, c.onCancel), c.result) << c.name;
        std::string joined;
        for (const auto& t : trail) joined += t;
        EXPECT_EQ(joined, c.trail) << c.name;
        EXPECT_EQ(code, c.code) << c.name;
    }
}

// Only the port-open and wrong-model codes have texts of their own. Every other value, including
// ResultNone and numbers outside the enum such as 42, falls back to the connection text.
TEST(ResultMessages, EveryCodeMapsToItsTextOrTheConnectionText) {
    const struct {
        ResultCode code;
        const char* text;
    } cases[] = {
        {ResultPortOpenFailed, "The COM port cannot be opened."},
        {ResultWrongModel, "Check Model Name and Market Code."},
        {ResultNone, kTextConnection},
        {ResultPortCloseFailed, kTextConnection},
        {ResultLoaderNotFound, kTextConnection},
        {ResultNoResponse, kTextConnection},
        {ResultVerifyFailed, kTextConnection},
        {static_cast<ResultCode>(0xFFFF0003u), kTextConnection},
        {42, kTextConnection},
    };
    // std::hex makes a failing case print its code in hexadecimal.
    for (const auto& c : cases) EXPECT_EQ(ResultMessageText(c.code), c.text) << std::hex << c.code;
    EXPECT_EQ(std::string(kTextConnection),
              "Ensure that all connections between the transceiver and the PC as well as the COM port settings "
              "are in place.\nPlease try again.");
}

// The returned 0 and the single box show that the message is shown once, with the Error title, the
// error icon and an OK button.
TEST_F(DriverFixture, ShowResultMessageIsOneErrorBox) {
    EXPECT_EQ(ShowResultMessage(ui, ResultWrongModel), 0);
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].title, "Error");
    EXPECT_EQ(ui.boxes[0].icon, BoxIcon::Error);
    EXPECT_EQ(ui.boxes[0].buttons, BoxButtons::Ok);
}

TEST_F(DriverFixture, ModelCheckComparesAllSixteenBytes) {
    const std::string name = "PZV7731A";
    for (int differing = -1; differing < 16; ++differing) {
        state.radioIdentity.fill(0x00);
        // The identity is the eight name characters followed by eight 0xFF bytes. Pass -1 leaves
        // it untouched as the passing baseline. Each later pass flips the low bit of one byte,
        // including the padding bytes, so a check that skipped any of the sixteen bytes would pass
        // wrongly.
        for (int i = 0; i < 16; ++i) state.radioIdentity[i] = i < 8 ? name[i] : 0xFF;
        if (differing >= 0) state.radioIdentity[differing] ^= 0x01;
        ResultCode code = ResultNone;
        EXPECT_EQ(StepCheckModel(updater, code), differing < 0) << "byte " << differing;
        EXPECT_EQ(code, differing < 0 ? ResultNone : ResultWrongModel) << "byte " << differing;
    }
}

TEST(VersionTexts, TypeLettersNameTheirFirmwareType) {
    EXPECT_STREQ(FirmwareTypeText('N'), "NXDN");
    EXPECT_STREQ(FirmwareTypeText('D'), "DMR");
    EXPECT_STREQ(FirmwareTypeText('V'), "COMMON");
    // Only the uppercase letters are recognised; lowercase 'n' and an erased 0xFF byte both give
    // nullptr.
    EXPECT_EQ(FirmwareTypeText('n'), nullptr);
    EXPECT_EQ(FirmwareTypeText(0xFF), nullptr);
}

// Reports 200 consecutive positions starting at progressBase, then moves the base past them.
// FinishWorker is what lets RunWorker return.
void CountingWorker(WorkerTask& task) {
    for (int i = 0; i < 200; ++i) ReportProgress(task, task.progressBase + i);
    task.progressBase += 200;
    FinishWorker(task);
}

TEST_F(DriverFixture, WorkerMessagesArriveInOrderOnTheFrontEndThread) {
    WorkerTask task;
    task.progressBase = 10;
    // RunWorker returns only after the worker has finished. By then all 200 positions, 10 through
    // 209, have reached the front end in order, and none of them was delivered from another
    // thread.
    RunWorker(updater, CountingWorker, task);
    EXPECT_EQ(state.workerDone, 1);
    EXPECT_EQ(task.progressBase, 210);
    ASSERT_EQ(ui.positions.size(), 200u);
    for (int i = 0; i < 200; ++i) EXPECT_EQ(ui.positions[static_cast<size_t>(i)], 10 + i);
    EXPECT_EQ(ui.foreignThreadCalls, 0);
}

}  // namespace
}  // namespace qr5820
