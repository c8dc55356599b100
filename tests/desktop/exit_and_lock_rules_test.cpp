// When the window may close, what a Write locks and unlocks, and the About box, without a toolkit.

#include "main_view_fixture.h"

#include "resources/embedded_firmware.h"

#include <ostream>

namespace qr5820::test {
namespace {

using desktop::MainControl;

const std::string kExitQuestion = "Do you wish to exit this program?";
const std::string kPortFailed = "The COM port cannot be opened.";

struct ExitCase {
    const char* name;
    BoxAnswer answer;
    bool ends;
};

void PrintTo(const ExitCase& c, std::ostream* os) { *os << c.name; }

const ExitCase kExitCases[] = {
    {"OkEnds", BoxAnswer::Ok, true},
    {"CancelKeepsTheWindow", BoxAnswer::Cancel, false},
};

class ExitQuestion : public MainViewFixture, public ::testing::WithParamInterface<ExitCase> {};

TEST_P(ExitQuestion, IsAskedOnceAndItsAnswerDecides) {
    Start();
    view.boxes.clear();
    view.script.answers = {GetParam().answer};
    dialog->OnCancel();
    ASSERT_EQ(view.boxes.size(), 1u);
    EXPECT_EQ(view.boxes[0].text, kExitQuestion);
    EXPECT_EQ(view.boxes[0].title, "Confirmation");
    EXPECT_EQ(view.boxes[0].icon, BoxIcon::Question);
    EXPECT_EQ(view.boxes[0].buttons, BoxButtons::OkCancel);
    EXPECT_EQ(view.ended, GetParam().ends);
}

INSTANTIATE_TEST_SUITE_P(Answers, ExitQuestion, ::testing::ValuesIn(kExitCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A close request while a box of the start-up is up (Exit is still off) or while a Write runs
// (the box of its failure comes before the unlock) is refused without a question.
TEST_F(MainViewFixture, CloseRequestsAreRefusedDuringStartupAndWrite) {
    view.whileBoxIsUp = [this](const ShownBox&) {
        if (dialog) dialog->OnCancel();
    };
    dialog = std::make_unique<desktop::MainDialogBehaviour>(view, link, image, EmbeddedFirmware(),
                                                            std::vector<std::string>{"qr5820-updater", "set"});
    dialog->OnInitDialog();
    dialog->OnWrite();  // no usable port: the open fails

    std::vector<std::string> texts;
    for (const ShownBox& box : view.boxes) texts.push_back(box.text);
    EXPECT_EQ(texts, (std::vector<std::string>{"This is Special Version for Designer!", kPortFailed}));
    EXPECT_FALSE(view.ended);

    // Idle again: the same request asks.
    view.whileBoxIsUp = nullptr;
    view.script.answers = {BoxAnswer::Cancel};
    dialog->OnCancel();
    EXPECT_EQ(view.boxes.back().text, kExitQuestion);
}

// Another program's close request reaches every window of ours at once. While a box or dialog of the
// main window is open, the person answers it alone: the request that reaches the main window asks nothing.
TEST_F(MainViewFixture, CloseRequestsWhileABoxOrDialogIsOpenAskNothingMore) {
    Start({"set"});
    view.boxes.clear();
    int requests = 0;
    view.whileBoxIsUp = [&](const ShownBox&) {
        if (requests++ == 0) dialog->OnCancel();
    };
    view.script.answers = {BoxAnswer::Cancel};
    dialog->OnCancel();
    ASSERT_EQ(view.boxes.size(), 1u);
    EXPECT_EQ(view.boxes[0].text, kExitQuestion);
    EXPECT_FALSE(view.ended);

    view.whileBoxIsUp = nullptr;
    view.settingsRun = [this](desktop::SpecialSettingsBehaviour&, RecordingSettingsView&) {
        dialog->OnCancel();
        dialog->OnAbout();
        return false;
    };
    dialog->OnSpecialSettings();
    EXPECT_EQ(view.boxes.size(), 1u);
    EXPECT_TRUE(view.Logged("about").empty());

    // Closed again: the same request asks.
    view.script.answers = {BoxAnswer::Ok};
    dialog->OnCancel();
    EXPECT_EQ(view.boxes.size(), 2u);
    EXPECT_TRUE(view.ended);
}

struct LockCase {
    const char* name;
    std::vector<std::string> words;
    std::vector<std::string> locked;  // the controls' part of the log from the lock to the first box
};

void PrintTo(const LockCase& c, std::ostream* os) { *os << c.name; }

const LockCase kLockCases[] = {
    {"Plain",
     {},
     {"enable Write 0", "enable Exit 0", "enable PortList 0", "enable SpeedList 0", "close 0"}},
    {"DesignerModeLocksSpecialSettingsToo",
     {"set"},
     {"enable Write 0", "enable Exit 0", "enable PortList 0", "enable SpeedList 0", "enable SpecialSettings 0",
      "close 0"}},
};

class WriteLocks : public MainViewFixture, public ::testing::WithParamInterface<LockCase> {};

// With no usable port the lists start disabled; a Write's unlock enables them whatever start-up decided.
// The focus is held on the window from before the first control goes off until after the last is back.
TEST_P(WriteLocks, LockInOrderAndUnlockEverythingAfterwards) {
    Start(GetParam().words);
    ASSERT_FALSE(view.Enabled(MainControl::PortList));
    view.log.clear();
    dialog->OnWrite();

    const size_t box = At("box " + kPortFailed);
    const std::vector<std::string> locked(view.log.begin(), view.log.begin() + box);
    std::vector<std::string> expectedLock = {"focus held"};
    std::vector<std::string> unlocked;
    for (const std::string& line : GetParam().locked) {
        expectedLock.push_back(line);
        std::string on = line;
        on.back() = '1';
        unlocked.push_back(on);
    }
    unlocked.push_back("focus released");
    EXPECT_EQ(locked, expectedLock);
    const std::vector<std::string> after(view.log.end() - unlocked.size(), view.log.end());
    EXPECT_EQ(after, unlocked);
    EXPECT_LT(At("bar emptied"), view.log.size() - unlocked.size());
    EXPECT_FALSE(dialog->Operating());
    EXPECT_TRUE(view.closeEnabled);
}

INSTANTIATE_TEST_SUITE_P(Modes, WriteLocks, ::testing::ValuesIn(kLockCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(MainViewFixture, AboutShowsTheReleaseTitleButNotDuringAWrite) {
    Start();
    dialog->OnAbout();
    EXPECT_EQ(view.Logged("about"), std::vector<std::string>{"about Updater for QR-5820     Ver. Q512-4T|Updater for QR-5820"});

    view.whileBoxIsUp = [this](const ShownBox&) { dialog->OnAbout(); };
    dialog->OnWrite();
    EXPECT_EQ(view.Logged("about").size(), 1u) << "About opened during a Write";
}

}  // namespace
}  // namespace qr5820::test
