// Leaving the program, the banner during start-up, the About box, and input given during the probe.

#include "desktop_fixture.h"

#include "resources/embedded_firmware.h"
#include "support/pty_pair.h"

#include <QCoreApplication>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

namespace qr5820::test {
namespace {

// The one question every way of closing must raise; each box the answerer saw during the refused
// attempts is checked against it word for word.
const QString kExitQuestion = "Do you wish to exit this program?";

TEST_F(DesktopFixture, EveryWayOfClosingAsksFirstAndOnlyOkExits) {
    Start();
    // The answers are given in turn: the three Cancels meet the button click, the Escape press and
    // the close request, and the final Ok meets the second button click, the only one that may end
    // the dialog.
    answerer.answers = {QMessageBox::Cancel, QMessageBox::Cancel, QMessageBox::Cancel, QMessageBox::Ok};

    Find<QPushButton>("exitButton")->click();
    EXPECT_TRUE(dialog->isVisible());
    QTest::keyClick(dialog.get(), Qt::Key_Escape);
    EXPECT_TRUE(dialog->isVisible());
    dialog->close();  // the window's close button
    EXPECT_TRUE(dialog->isVisible());
    // Exactly three boxes here means each refused attempt asked once, with none skipped and none
    // asked twice.
    ASSERT_EQ(answerer.boxes.size(), 3u);
    for (const SeenBox& box : answerer.boxes) {
        EXPECT_EQ(box.text, kExitQuestion);
        EXPECT_EQ(box.title, "Confirmation");
        EXPECT_EQ(box.icon, QMessageBox::Question);
        EXPECT_EQ(box.buttons, QMessageBox::Ok | QMessageBox::Cancel);
    }
    // The Write button stays enabled, showing that refusing the exit left the window as it was.
    EXPECT_TRUE(Find<QPushButton>("writeButton")->isEnabled()) << "a refused exit changes nothing";

    Find<QPushButton>("exitButton")->click();
    EXPECT_FALSE(dialog->isVisible());
    // Leaving through the confirmed exit ends the dialog as Rejected, the same result Escape would
    // give.
    EXPECT_EQ(dialog->result(), QDialog::Rejected);
    EXPECT_EQ(answerer.boxes.size(), 4u);
}

TEST_F(DesktopFixture, BannerIsThePictureSizeWithTheTitleAndClosesAfterTheProbe) {
    PtyPair port;
    // One pseudo-terminal is the only port, so the probe that `Start()` runs later has exactly one
    // port to open.
    SetPorts({port.slavePath()});
    app::BannerWindow* seen = nullptr;
    QSize size;
    QImage picture;
    // The banner is up while the probe runs; the probe's first open is the moment to look.
    banner.Enable(true);
    banner.SetTexts({"Updater for QR-5820     Ver. V1.00.00", "Checking COM Port Connection....."});
    banner.Show(nullptr);
    seen = banner.Window();
    ASSERT_NE(seen, nullptr);
    size = seen->size();
    picture = seen->grab().toImage();
    // The window takes the picture's 438 by 270 pixels and has no frame, so nothing from the
    // window manager is drawn around it.
    EXPECT_EQ(size, QSize(438, 270));
    EXPECT_TRUE(seen->windowFlags().testFlag(Qt::FramelessWindowHint));
    // The title is drawn in black in the band around y = 107..123 and centred on x = 219.
    int darkLeft = 438, darkRight = -1;
    // Scans rows 107 to 123 across the full width for pixels with gray below 60; dark pixels from
    // 150 to 288, for example, give a midpoint of 219, the picture's centre.
    for (int y = 107; y < 124; ++y)
        for (int x = 0; x < 438; ++x)
            if (qGray(picture.pixel(x, y)) < 60) {
                darkLeft = std::min(darkLeft, x);
                darkRight = std::max(darkRight, x);
            }
    ASSERT_GT(darkRight, darkLeft) << "no text in the title band";
    // The text's midpoint may sit up to 4 pixels from the centre column, leaving room for glyph
    // shapes that are not symmetric.
    EXPECT_NEAR((darkLeft + darkRight) / 2.0, 219.0, 4.0);
    banner.Show(nullptr);
    // A Show while the banner is already up must return the same window rather than stacking a
    // second one.
    EXPECT_EQ(banner.Window(), seen) << "a second Show makes no second banner";
    banner.Hide();
    // Hide clears the pointer as well, so `Window()` doubles as the check for whether a banner is
    // up.
    EXPECT_EQ(banner.Window(), nullptr);

    // At start-up the dialog shows it during the probe and closes it after.
    Start();
    // By the time `Start()` returns the probe has finished, and the banner it showed is closed
    // again.
    EXPECT_EQ(banner.Window(), nullptr);
}

TEST_F(DesktopFixture, BannerClosesItselfAfterFiveSecondsOfEvents) {
    banner.Enable(true);
    banner.Show(nullptr);
    ASSERT_NE(banner.Window(), nullptr);
    // Waits up to 8000 ms, three seconds beyond the five-second close, so a slow event loop does
    // not fail the test.
    QTRY_VERIFY_WITH_TIMEOUT(banner.Window() == nullptr, 8000);
}

TEST_F(DesktopFixture, MissingPictureOrDisabledBannerMeansNoBannerAndANormalStart) {
    app::Banner disabled;
    disabled.Show(nullptr);
    EXPECT_EQ(disabled.Window(), nullptr);
    // A picture path that does not exist must give no banner window, even though the banner is
    // enabled.
    app::Banner noPicture(QStringLiteral("/nonexistent/banner.png"));
    noPicture.Enable(true);
    noPicture.Show(nullptr);
    EXPECT_EQ(noPicture.Window(), nullptr);

    // The dialog gets the banner that has no picture, so start-up has to go on without any banner
    // window.
    dialog = std::make_unique<app::UpdaterDialog>(link, image, EmbeddedFirmware(), QStringList{"qr5820-updater"}, noPicture);
    dialog->OnInitDialog();
    EXPECT_TRUE(Find<QPushButton>("writeButton")->isEnabled());
    // A normal start means the Write button is usable and no message box was raised about the
    // missing picture.
    EXPECT_TRUE(answerer.boxes.empty());
}

TEST_F(DesktopFixture, AboutShowsTheReleaseTitleFromF1) {
    Start();
    answerer.dialogActions.push_back([](QDialog& about) {
        EXPECT_EQ(about.windowTitle(), "Updater for QR-5820     Ver. Q512-4T");
        auto* product = about.findChild<QLabel*>("productText");
        ASSERT_NE(product, nullptr);
        EXPECT_EQ(product->text(), "Updater for QR-5820");
        // The OK button is clicked later, from the event loop, so that the About dialog's own
        // modal loop is already running when the click arrives.
        ClickLater(about.findChild<QPushButton*>("okButton"));
    });
    QTest::keyClick(dialog.get(), Qt::Key_F1);
    // An empty queue shows that F1 opened a dialog and that the queued action ran in it.
    EXPECT_TRUE(answerer.dialogActions.empty());
}

TEST_F(DesktopFixture, InputQueuedDuringTheProbeIsDropped) {
    Start();
    auto* exit = Find<QPushButton>("exitButton");
    // A click and an Escape press that arrived while the probe held the thread.
    const QPointF centre = QPointF(exit->rect().center());
    QCoreApplication::postEvent(exit, new QMouseEvent(QEvent::MouseButtonPress, centre, exit->mapToGlobal(centre),
                                                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier));
    QCoreApplication::postEvent(exit, new QMouseEvent(QEvent::MouseButtonRelease, centre, exit->mapToGlobal(centre),
                                                      Qt::LeftButton, Qt::NoButton, Qt::NoModifier));
    QCoreApplication::postEvent(dialog.get(), new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
    // Both kinds of input are discarded after they are posted and before any is delivered, just as
    // if they had piled up while the probe held the thread.
    dialog->DiscardInput(desktop::InputKind::Keyboard);
    dialog->DiscardInput(desktop::InputKind::Mouse);
    // Delivers whatever is still queued; a click or Escape that survived would raise the exit
    // question and be recorded as a box.
    QCoreApplication::processEvents();
    EXPECT_TRUE(answerer.boxes.empty()) << "a dropped click or key still asked to exit";
    EXPECT_TRUE(dialog->isVisible());
}

}  // namespace
}  // namespace qr5820::test
