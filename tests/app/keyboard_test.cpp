// The keyboard in the dialogs: where the focus stands when the main window comes up, which button
// Return presses (the focused one, else the default: Exit, or Set in Special Settings), and that
// the speed lists of Special Settings offer their entries only.

#include "desktop_fixture.h"

#include "support/pty_pair.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QTest>

#include <optional>
#include <ostream>

namespace qr5820::test {
namespace {

const QString kExitQuestion = "Do you wish to exit this program?";

// Gives each control in turn the focus, as Tab would; false (with the reason) if one takes none.
bool FocusInTurn(QWidget& window, const std::vector<const char*>& path) {
    window.activateWindow();
    if (!QTest::qWaitForWindowActive(&window)) {
        ADD_FAILURE() << "the window never became active";
        return false;
    }
    for (const char* name : path) {
        auto* control = window.findChild<QWidget*>(QString::fromLatin1(name));
        if (control) control->setFocus(Qt::TabFocusReason);
        if (!control || QApplication::focusWidget() != control) {
            ADD_FAILURE() << name << " took no focus";
            return false;
        }
    }
    return true;
}

// A key as a person presses it: to whatever has the focus.
void Press(Qt::Key key) { QTest::keyClick(QApplication::focusWidget(), key); }

class Keyboard : public DesktopFixture {
protected:
    // With a pseudo-terminal as the one usable port, or with none (both lists disabled).
    void StartWith(const QStringList& words, bool usablePort) {
        if (usablePort) SetPorts({port.emplace().slavePath()});
        Start(words);
        answerer.boxes.clear();
    }

    std::optional<PtyPair> port;
};

struct FocusCase {
    const char* name;
    QStringList words;
    bool usablePort;
    const char* focused;
};

// ctest shows the case by its name, not as a dump of its bytes.
void PrintTo(const FocusCase& c, std::ostream* os) { *os << c.name; }

const FocusCase kFocusCases[] = {
    {"PortList", {}, true, "portList"},
    {"PortListAlsoInDesignerMode", {"set"}, true, "portList"},
    {"ChecksumWhenNoPortIsUsable", {}, false, "checksumBox"},
};

class StartupFocus : public Keyboard, public ::testing::WithParamInterface<FocusCase> {};

TEST_P(StartupFocus, IsOnTheFirstControlThatTakesInput) {
    const FocusCase& c = GetParam();
    StartWith(c.words, c.usablePort);
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    EXPECT_EQ(QApplication::focusWidget()->objectName().toStdString(), c.focused);
}

INSTANTIATE_TEST_SUITE_P(Words, StartupFocus, ::testing::ValuesIn(kFocusCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct MainReturnCase {
    const char* name;
    QStringList words;
    bool usablePort;
    std::vector<const char*> focusPath;
    std::vector<QString> boxes;  // what Return brings up
    bool opensSpecialSettings;
};

// ctest shows the case by its name, not as a dump of its bytes.
void PrintTo(const MainReturnCase& c, std::ostream* os) { *os << c.name; }

const MainReturnCase kMainReturnCases[] = {
    // With no usable port the Write fails at once, which shows that it ran.
    {"OnWriteWrites", {}, false, {"writeButton"}, {"The COM port cannot be opened."}, false},
    {"OnExitAsksToLeave", {}, false, {"exitButton"}, {kExitQuestion}, false},
    {"OnSpecialSettingsOpensThem", {"set"}, false, {"specialSettingsButton"}, {}, true},
    {"OnThePortListPressesExit", {}, true, {"portList"}, {kExitQuestion}, false},
    {"OnThePortListAfterWritePressesExit", {}, true, {"writeButton", "portList"}, {kExitQuestion}, false},
    {"OnTheChecksumBoxPressesExit", {}, false, {"checksumBox"}, {kExitQuestion}, false},
};

class MainReturn : public Keyboard, public ::testing::WithParamInterface<MainReturnCase> {};

TEST_P(MainReturn, PressesTheFocusedButtonElseExit) {
    const MainReturnCase& c = GetParam();
    StartWith(c.words, c.usablePort);
    answerer.answers = {QMessageBox::Cancel};  // stay
    bool openedSettings = false;
    if (c.opensSpecialSettings)
        answerer.dialogActions.push_back([&](QDialog& settings) {
            openedSettings = settings.objectName() == "specialSettingsDialog";
            settings.reject();
        });

    ASSERT_TRUE(FocusInTurn(*dialog, c.focusPath));
    Press(Qt::Key_Return);
    EXPECT_EQ(answerer.Texts(), c.boxes);
    EXPECT_EQ(openedSettings, c.opensSpecialSettings);
    EXPECT_TRUE(dialog->isVisible());
}

INSTANTIATE_TEST_SUITE_P(Focus, MainReturn, ::testing::ValuesIn(kMainReturnCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct SettingsReturnCase {
    const char* name;
    bool tickUserFile;
    const char* focused;
    bool set;              // the dialog ended with Set
    bool opensFileDialog;  // Refer ran
};

// ctest shows the case by its name, not as a dump of its bytes.
void PrintTo(const SettingsReturnCase& c, std::ostream* os) { *os << c.name; }

const SettingsReturnCase kSettingsReturnCases[] = {
    {"OnCancelCancels", false, "cancelButton", false, false},
    {"OnCancelWithTheFileTickedCancels", true, "cancelButton", false, false},
    {"OnSetSets", false, "setButton", true, false},
    {"OnReferOpensTheFileDialog", true, "referButton", false, true},
    {"OnASpeedListPressesSet", false, "normalSpeedList", true, false},
    {"OnTheCheckBoxPressesSet", false, "useFileBox", true, false},
};

class SettingsReturn : public Keyboard, public ::testing::WithParamInterface<SettingsReturnCase> {};

TEST_P(SettingsReturn, PressesTheFocusedButtonElseSet) {
    const SettingsReturnCase& c = GetParam();
    StartWith({"set"}, true);
    bool openedFileDialog = false;
    answerer.dialogActions.push_back([&](QDialog& settings) {
        // A change that only Set would carry back.
        auto* high = settings.findChild<QComboBox*>("highSpeedList");
        high->setCurrentIndex(6);
        emit high->activated(6);
        if (c.tickUserFile) settings.findChild<QCheckBox*>("useFileBox")->click();
        if (!FocusInTurn(settings, {c.focused})) return settings.reject();
        // Once this action has returned, so that the answerer sees the windows that Return opens.
        QMetaObject::invokeMethod(&settings, [&settings] {
            Press(Qt::Key_Return);
            // Return pressed nothing that ends the dialog: close it so that the test goes on.
            if (settings.isVisible()) settings.reject();
        }, Qt::QueuedConnection);
    });
    if (c.opensFileDialog)
        answerer.dialogActions.push_back([&](QDialog& chooser) {
            openedFileDialog = true;
            chooser.reject();
        });

    dialog->OnSpecialSettings();
    EXPECT_EQ(dialog->State().highSpeedCode, c.set ? 7 : 5);
    EXPECT_EQ(dialog->State().useUserFile, 0) << "a ticked box came back without Set";
    EXPECT_TRUE(answerer.Texts().empty()) << answerer.Texts().front().toStdString();
    EXPECT_EQ(openedFileDialog, c.opensFileDialog);
}

INSTANTIATE_TEST_SUITE_P(Focus, SettingsReturn, ::testing::ValuesIn(kSettingsReturnCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct TypingCase {
    const char* name;
    const char* list;
    const char* typed;
};

// ctest shows the case by its name, not as a dump of its bytes.
void PrintTo(const TypingCase& c, std::ostream* os) { *os << c.name; }

const TypingCase kTypingCases[] = {
    {"DigitsThatBeginNoEntry", "highSpeedList", "12"},
    {"LettersIntoTheNormalList", "normalSpeedList", "x"},
};

class SpeedListTyping : public Keyboard, public ::testing::WithParamInterface<TypingCase> {};

TEST_P(SpeedListTyping, ShowsOnlyEntriesAndSetCarriesTheShownOne) {
    const TypingCase& c = GetParam();
    StartWith({"set"}, true);
    QString shown;
    QVariant shownCode;
    bool stillOpen = true;
    answerer.dialogActions.push_back([&](QDialog& settings) {
        auto* list = settings.findChild<QComboBox*>(c.list);
        if (FocusInTurn(settings, {c.list})) {
            QTest::keyClicks(QApplication::focusWidget(), QString::fromLatin1(c.typed));
            shown = list->currentText();
            shownCode = list->itemData(list->findText(shown));
            Press(Qt::Key_Return);
        }
        stillOpen = settings.isVisible();
        if (stillOpen) settings.reject();
    });

    dialog->OnSpecialSettings();
    ASSERT_TRUE(shownCode.isValid()) << "the list shows \"" << shown.toStdString() << "\", which is no entry";
    EXPECT_FALSE(stillOpen) << "Return on the list did not press Set";
    const int32_t code = std::string(c.list) == "highSpeedList" ? dialog->State().highSpeedCode
                                                                 : dialog->State().normalSpeedCode;
    EXPECT_EQ(code, shownCode.toInt());
}

INSTANTIATE_TEST_SUITE_P(Typed, SpeedListTyping, ::testing::ValuesIn(kTypingCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace qr5820::test
