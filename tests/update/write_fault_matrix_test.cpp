// Every fault the virtual radio can inject, on the write procedures where it applies: the one
// closing message (none after a cancel), the exit status the command line gives, the port
// closed, and never "Writing completed." unless the radio really took the firmware. The faults of
// the loader entry run on the scripted line, where the search's timeouts pass at once.

#include "cli/common/exit_status.h"
#include "protocol/protocol_constants.h"
#include "support/no_pause_clock.h"
#include "support/recording_front_end.h"
#include "support/simulated_write.h"
#include "support/test_firmware.h"
#include "support/temp_files.h"
#include "support/virtual_radio_process.h"
#include "update/messages.h"
#include "update/updater.h"
#include "update/write_operation.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qr5820 {
namespace {

using test::VirtualRadioProcess;

// Short block lists keep each case quick; the radio's checksum still covers the whole main range.
constexpr int kMainBlocks = 8;
constexpr int kBootBlocks = 4;

enum class Procedure { Main, MainAndBoot };

struct FaultCase {
    const char* name;
    std::vector<std::string> radioOptions;
    Procedure procedure;
    std::vector<BoxAnswer> answers;
    const char* lastBox;  // text of the last box shown; nullptr: the cancel notice is the last
    int exitStatus;
    const char* wireCheck;  // a transcript event that must appear after the failure, or nullptr
    int wireCount;          // how often that event appears in all
};

const char* const kConnection = kTextConnection;

// Names the case in test output instead of dumping its bytes.
void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.name; }

const FaultCase kFaultCases[] = {
    // name                  radio options                                   procedure               answers               last box                 exit  wire check
    {"IdentityNoAck",       {"--fault", "identity-no-ack"},                 Procedure::Main,        {},                   kConnection,             1, nullptr, 0},
    {"WrongModel",          {"--fault", "wrong-model"},                     Procedure::Main,        {},                   kTextWrongModel,         1, nullptr, 0},
    {"FirmwareInfoSilent",  {"--fault", "fwinfo-silent"},                   Procedure::Main,        {},                   kConnection,             1, nullptr, 0},
    {"SpeedNak",            {"--fault", "speed-nak"},                       Procedure::Main,        {},                   kConnection,             1, nullptr, 0},
    {"EraseNakMain",        {"--fault", "erase-nak=11"},                    Procedure::Main,        {},                   kConnection,             1, nullptr, 0},
    {"EraseNakLastMain",    {"--fault", "erase-nak=10"},                    Procedure::MainAndBoot, {},                   kConnection,             1, nullptr, 0},
    {"EraseNakBoot",        {"--fault", "erase-nak=1"},                     Procedure::MainAndBoot, {},                   kConnection,             1, nullptr, 0},
    {"BlockNakMain",        {"--fault", "block-nak=4"},                     Procedure::Main,        {},                   kConnection,             1, nullptr, 0},
    {"BlockNakBoot",        {"--fault", "block-nak=11"},                    Procedure::MainAndBoot, {},                   kConnection,             1, nullptr, 0},
    {"BlockSilentMain",     {"--fault", "block-silent=1"},                  Procedure::Main,        {},                   kConnection,             1, nullptr, 0},
    {"BlockSilentBoot",     {"--fault", "block-silent=10"},                 Procedure::MainAndBoot, {},                   kConnection,             1, nullptr, 0},
    {"HangupMain",          {"--fault", "hangup-at-block=6"},               Procedure::Main,        {},                   kConnection,             1, nullptr, 0},
    {"HangupBoot",          {"--fault", "hangup-at-block=12"},              Procedure::MainAndBoot, {},                   kConnection,             1, nullptr, 0},
    {"GarbleMain",          {"--fault", "garble-at-block=8"},               Procedure::Main,        {},                   kConnection,             1, nullptr, 0},
    {"GarbleBoot",          {"--fault", "garble-at-block=9"},               Procedure::MainAndBoot, {},                   kConnection,             1, nullptr, 0},
    {"VerifyNakMain",       {"--fault", "verify-nak"},                      Procedure::Main,        {},                   kConnection,             1, "erase 11", 2},
    {"VerifyNakBoot",       {"--fault", "verify-nak"},                      Procedure::MainAndBoot, {},                   kConnection,             1, "erase 11", 2},
    {"FinishNakMain",       {"--fault", "finish-nak"},                      Procedure::Main,        {},                   kConnection,             1, nullptr, 0},
    {"FinishNakBoot",       {"--fault", "finish-nak"},                      Procedure::MainAndBoot, {},                   kConnection,             1, nullptr, 0},
    {"EndNakMain",          {"--fault", "end-nak"},                         Procedure::Main,        {},                   kConnection,             1, nullptr, 0},
    {"EndNakBoot",          {"--fault", "end-nak"},                         Procedure::MainAndBoot, {},                   kConnection,             1, nullptr, 0},
    {"SpeedNoConfirmBoot",  {"--fault", "speed-no-confirm"},                Procedure::MainAndBoot, {},                   kTextWritingCompleted,   0, "boot-speed 1", 1},
    {"SpeedOneConfirmBoot", {"--fault", "speed-one-confirm"},               Procedure::MainAndBoot, {},                   kTextWritingCompleted,   0, "boot-speed 1", 1},
    {"BootSilent",          {"--fault", "boot-silent"},                     Procedure::MainAndBoot, {},                   kTextWritingCompleted,   0, "boot-prepare", 1},
    {"CancelTypeChange",    {"--fw-info", "N1.00.00"},                      Procedure::Main,        {BoxAnswer::Cancel},  nullptr,                 3, "end", 1},
    {"CancelVersion",       {},                                             Procedure::Main,        {BoxAnswer::Cancel},  nullptr,                 3, "end", 1},
    {"CancelVersionNoData", {"--fw-info", "none"},                          Procedure::Main,        {BoxAnswer::Cancel},  nullptr,                 3, "end", 1},
    {"CancelAfterTypeOk",   {"--fw-info", "D1.00.00"},                      Procedure::Main,        {BoxAnswer::Ok, BoxAnswer::Cancel}, nullptr,   3, "end", 1},
};

// What a Write leaves for the person: the exit status, "Writing completed." only on success, the last box
// (lastBox null: the cancel notice), an error box for a failure, the bar emptied and the controls back.
void ExpectTheEnding(const WriteReport& report, const test::RecordingFrontEnd& ui, const char* lastBox,
                     int exitStatus) {
    EXPECT_EQ(ExitStatusFor(report), exitStatus);
    ASSERT_FALSE(ui.boxes.empty());
    int completed = 0;
    for (const auto& box : ui.boxes) completed += box.text == kTextWritingCompleted;
    EXPECT_EQ(completed, exitStatus == 0 ? 1 : 0);
    if (lastBox) {
        EXPECT_EQ(ui.boxes.back().text, lastBox);
    } else {
        EXPECT_EQ(ui.boxes.back().text, "Operation has been canceled");
        EXPECT_EQ(report.outcome, WriteOutcome::Canceled);
    }
    if (exitStatus == 1) {
        EXPECT_EQ(ui.boxes.back().title, "Error");
        EXPECT_EQ(ui.boxes.back().icon, BoxIcon::Error);
    }
    EXPECT_EQ(ui.positions.empty() ? 0 : ui.positions.back(), -1);  // the bar is emptied
    EXPECT_EQ(ui.controlEvents, (std::vector<std::string>{"lock", "unlock"}));
}

class WriteFaults : public ::testing::TestWithParam<FaultCase> {};

TEST_P(WriteFaults, EndWithTheirMessageAndThePortClosed) {
    const FaultCase& c = GetParam();
    const std::string transcriptPath = test::TempPath("faults.log");
    std::vector<std::string> options = c.radioOptions;
    options.insert(options.end(), {"--entry-baud", "9600", "--transcript", transcriptPath});
    if (c.procedure == Procedure::MainAndBoot) options.insert(options.end(), {"--boot-version", "B0.90.00"});

    VirtualRadioProcess radio(options);
    ASSERT_TRUE(radio.ok()) << "the virtual radio did not start";
    const auto firmware = test::TestFirmware::Short(kMainBlocks, kBootBlocks);
    UpdaterState state = firmware.State();
    state.bootCheck = 1;  // the radio's boot version decides the procedure
    test::NoPauseClock clock;  // the pauses after each erase are no case's point
    LoaderLink link(SystemSerialDevices(), clock);
    link.SetPortPath(radio.devicePath());
    test::RecordingFrontEnd ui;
    ui.answers.assign(c.answers.begin(), c.answers.end());
    Updater updater(state, link, ui);

    const WriteReport report = OnWrite(updater);
    radio.Stop();

    EXPECT_FALSE(link.IsOpen());
    ExpectTheEnding(report, ui, c.lastBox, c.exitStatus);

    if (c.wireCheck) {
        int seen = 0;
        for (const auto& line : test::ReadLines(transcriptPath))
            if (line.find(std::string(" ") + c.wireCheck) != std::string::npos) ++seen;
        EXPECT_EQ(seen, c.wireCount) << c.wireCheck;
    }
}

INSTANTIATE_TEST_SUITE_P(Faults, WriteFaults, ::testing::ValuesIn(kFaultCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The loader never completes the entry: a radio silent at every trial speed, or one whose SYN at the
// first speed gets no ACK after it. The whole search runs, each speed once in its order, and ends in the
// connection message with the port closed.
struct EntryFaultCase {
    const char* name;
    std::vector<uint8_t> answers;  // FakeSerialLine script; silence once it runs out
};

void PrintTo(const EntryFaultCase& c, std::ostream* os) { *os << c.name; }

const EntryFaultCase kEntryFaultCases[] = {
    {"NoSyn", {}},
    {"NoEntryAck", {1, kSyn}},
};

class EntryFaults : public ::testing::TestWithParam<EntryFaultCase> {};

TEST_P(EntryFaults, EndWithTheirMessageAndThePortClosed) {
    const test::SimulatedWrite write(test::TestFirmware::Short(kMainBlocks, kBootBlocks), GetParam().answers, 1);

    EXPECT_FALSE(write.link.IsOpen());
    EXPECT_FALSE(write.line.IsOpen());
    EXPECT_EQ(write.line.Opens(), 1);
    ExpectTheEnding(write.report, write.ui, kConnection, 1);
    EXPECT_EQ(write.review.entryBauds, std::vector<uint32_t>(kTrialBauds.begin(), kTrialBauds.end()));
}

INSTANTIATE_TEST_SUITE_P(Faults, EntryFaults, ::testing::ValuesIn(kEntryFaultCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Which procedure runs: the progress range is the first thing each sets, before its first erase.
TEST(BootDecision, BootCheckAndBootVersionsChooseTheProcedure) {
    const struct {
        const char* name;
        uint8_t bootCheck;
        std::vector<std::string> radioOptions;
        int range;
    } cases[] = {
        {"check off, versions differ", 0, {"--boot-version", "B0.90.00"}, kMainBlocks},
        {"check on, versions equal", 1, {}, kMainBlocks},
        {"check on, versions differ", 1, {"--boot-version", "B0.90.00"}, kMainBlocks + kBootBlocks},
        {"check on, boot version unreadable", 1, {"--fault", "boot-silent"}, kMainBlocks + kBootBlocks},
    };
    for (const auto& c : cases) {
        std::vector<std::string> options = c.radioOptions;
        options.insert(options.end(), {"--entry-baud", "9600", "--fault", "erase-nak=11"});
        VirtualRadioProcess radio(options);
        ASSERT_TRUE(radio.ok()) << "the virtual radio did not start";
        const auto firmware = test::TestFirmware::Short(kMainBlocks, kBootBlocks);
        UpdaterState state = firmware.State();
        state.bootCheck = c.bootCheck;
        LoaderLink link;
        link.SetPortPath(radio.devicePath());
        test::RecordingFrontEnd ui;
        Updater updater(state, link, ui);
        OnWrite(updater);
        EXPECT_EQ(ui.ranges, std::vector<int>{c.range}) << c.name;
    }
}

}  // namespace
}  // namespace qr5820
