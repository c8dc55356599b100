// Write from the main window into a virtual radio: what reaches its flash, the progress bar, the
// closing message, and that nothing closes the window while the radio is being written.

#include "desktop_fixture.h"

#include <QComboBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

namespace qr5820::test {
namespace {

// The flash vector starts at this address, so every address is turned into an index by subtracting
// it; 0x08008000 lands at index 0x8000.
constexpr uint32_t kFlashBase = 0x08000000;
// The inclusive range the Write must fill from the image.
constexpr uint32_t kMainFirst = 0x08008000, kMainLast = 0x080FFFEF;
// The inclusive range the Write must leave erased.
constexpr uint32_t kBootFirst = 0x08004000, kBootLast = 0x08007FFF;

// Checks the flash byte by byte against the image; both are indexed by offset from the flash base.
bool FlashEqualsImage(const std::vector<unsigned char>& flash, const FirmwareImage& image, uint32_t first,
                      uint32_t last) {
    // The whole range must lie inside the flash; for the main range that takes 0x080FFFEF -
    // 0x08000000 + 1 = 0xFFFF0 bytes.
    if (flash.size() < last - kFlashBase + 1) return false;
    for (uint32_t address = first; address <= last; ++address)
        if (flash[address - kFlashBase] != image.At(address - kFlashBase)) return false;
    return true;
}

// Every byte of the range must still be 0xFF; `at()` throws std::out_of_range if the flash is
// shorter than the range.
bool FlashErased(const std::vector<unsigned char>& flash, uint32_t first, uint32_t last) {
    for (uint32_t address = first; address <= last; ++address)
        if (flash.at(address - kFlashBase) != 0xFF) return false;
    return true;
}

TEST_F(DesktopFixture, WriteEndsInWritingCompletedWithTheMainRangeInFlash) {
    StartRadio();
    Start();
    auto* bar = Find<QProgressBar>("progressBar");
    // -1 stays as the value if the completion box never appears, so the checks below then fail
    // instead of matching by chance.
    int maximumAtEnd = -1, positionAtEnd = -1;
    bool lockedDuringWrite = false;
    QWidget* focusBefore = dialog->focusWidget();
    ASSERT_NE(focusBefore, nullptr);
    std::vector<std::string> focusDuringWrite;
    // Runs as each box appears, while the Write still holds the window, so it sees the controls as
    // they are during the operation.
    answerer.onBox = [&](const SeenBox& box) {
        // The bar is read as the completion box appears, before the controls are released and the
        // bar is cleared.
        if (box.text == "Writing completed.") {
            maximumAtEnd = bar->maximum();
            positionAtEnd = bar->value();
        }
        // Where a key would go in the main window while the Write holds its controls.
        if (QWidget* focus = dialog->focusWidget(); qobject_cast<QLineEdit*>(focus))
            focusDuringWrite.push_back(focus->objectName().toStdString());
        // Once a box has seen the Exit button disabled, the flag stays true for the rest of the
        // run.
        lockedDuringWrite = lockedDuringWrite || !Find<QPushButton>("exitButton")->isEnabled();
    };

    Find<QPushButton>("writeButton")->click();

    ASSERT_FALSE(answerer.boxes.empty());
    const SeenBox& last = answerer.boxes.back();
    EXPECT_EQ(last.text, "Writing completed.");
    EXPECT_EQ(last.title, "Updater for QR-5820");
    EXPECT_EQ(last.icon, QMessageBox::Information);
    // The bar's maximum and its final position must both equal the number of main blocks; with 100
    // blocks, for example, it ends at 100 out of 100.
    const int blocks = static_cast<int>(dialog->State().mainBlocks.size());
    EXPECT_EQ(maximumAtEnd, blocks);
    EXPECT_EQ(positionAtEnd, blocks);
    EXPECT_TRUE(lockedDuringWrite);
    EXPECT_EQ(focusDuringWrite, std::vector<std::string>{}) << "the focus fell into a read-only box";
    // Afterwards the bar is empty, the controls are back, and so is the focus where it was.
    EXPECT_EQ(dialog->focusWidget(), focusBefore);
    // A value below the minimum is QProgressBar's reset state, which shows no progress at all.
    EXPECT_LT(bar->value(), bar->minimum());
    EXPECT_TRUE(Find<QPushButton>("writeButton")->isEnabled());
    EXPECT_TRUE(Find<QPushButton>("exitButton")->isEnabled());
    EXPECT_FALSE(dialog->Operating());

    // The flash is read only after the radio has stopped, so the check sees what it finally holds.
    const auto flash = StopRadioAndReadFlash();
    EXPECT_TRUE(FlashEqualsImage(flash, image, kMainFirst, kMainLast)) << "the main range differs from the image";
    EXPECT_TRUE(FlashErased(flash, kBootFirst, kBootLast)) << "the boot range was touched";
}

TEST_F(DesktopFixture, WrongModelIsReportedAndTheControlsComeBack) {
    StartRadio({"--model", "OTHER"});
    Start();
    Find<QPushButton>("writeButton")->click();
    // Exactly one box: the model error ends the Write before any question about the version.
    ASSERT_EQ(answerer.boxes.size(), 1u);
    EXPECT_EQ(answerer.boxes[0].text, "Check Model Name and Market Code.");
    EXPECT_EQ(answerer.boxes[0].title, "Error");
    EXPECT_EQ(answerer.boxes[0].icon, QMessageBox::Critical);
    EXPECT_TRUE(Find<QPushButton>("writeButton")->isEnabled());
    EXPECT_TRUE(Find<QComboBox>("portList")->isEnabled());
    StopRadioAndReadFlash();
    // An empty list of block events shows that the refused model received no data.
    EXPECT_TRUE(Events(Transcript(), "block").empty()) << "a block reached the wrong radio";
}

TEST_F(DesktopFixture, CancelAtTheVersionQuestionEndsQuietlyWithTheEndCommand) {
    StartRadio();
    Start();
    // The single Cancel answers the version question; the notice that follows needs no answer.
    answerer.answers = {QMessageBox::Cancel};
    Find<QPushButton>("writeButton")->click();
    // The question, then its own notice, and nothing after.
    ASSERT_EQ(answerer.boxes.size(), 2u);
    EXPECT_EQ(answerer.boxes[0].buttons, QMessageBox::Ok | QMessageBox::Cancel);
    EXPECT_EQ(answerer.boxes[1].text, "Operation has been canceled");
    EXPECT_EQ(answerer.boxes[1].title, answerer.boxes[0].title);
    EXPECT_TRUE(Find<QPushButton>("exitButton")->isEnabled());
    // The radio logs an exchange after answering it: stop it before reading its transcript.
    StopRadioAndReadFlash();
    const auto transcript = Transcript();
    // The session is closed with one end command, and since nothing was erased the flash was never
    // touched.
    EXPECT_EQ(Events(transcript, "end").size(), 1u);
    EXPECT_TRUE(Events(transcript, "erase").empty());
}

TEST_F(DesktopFixture, NothingClosesTheWindowWhileAWriteRuns) {
    StartRadio();
    Start();
    auto* bar = Find<QProgressBar>("progressBar");
    bool tried = false;
    bool stillOpen = true;
    // The dialog is the connection's context, so the slot runs on the GUI thread, in the middle of
    // the Write, each time the bar moves.
    QObject::connect(bar, &QProgressBar::valueChanged, dialog.get(), [&](int value) {
        // Waits until the bar reaches 20 so the Write is well under way, and then tries only once.
        if (tried || value < 20) return;
        tried = true;
        // The window's close button (or Alt+F4), Escape, and a quit request from the session.
        dialog->close();
        QTest::keyClick(dialog.get(), Qt::Key_Escape);
        QCloseEvent closeRequest;
        QCoreApplication::sendEvent(dialog.get(), &closeRequest);
        // The quit request and the events queued above are delivered here, while the Write is
        // still running.
        QCoreApplication::quit();
        QCoreApplication::processEvents();
        // Read right away, before the Write finishes, so a window that closed and then reopened
        // would still be caught.
        stillOpen = dialog->isVisible();
    });

    Find<QPushButton>("writeButton")->click();
    EXPECT_TRUE(tried);
    EXPECT_TRUE(stillOpen);
    EXPECT_TRUE(dialog->isVisible());
    ASSERT_FALSE(answerer.boxes.empty());
    EXPECT_EQ(answerer.boxes.back().text, "Writing completed.");
    // No exit question may have appeared; the close attempts must be ignored without asking.
    for (const auto& box : answerer.boxes) EXPECT_NE(box.text, "Do you wish to exit this program?");
}

}  // namespace
}  // namespace qr5820::test
