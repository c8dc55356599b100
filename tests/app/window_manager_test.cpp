// The desktop program on a display that openbox manages, seen as a person sees it: the banner is
// on the screen while the start-up probes the ports, and a message box shows its text.

#include "desktop_fixture.h"
#include "screen_capture.h"
#include "updater_process.h"

#include "image/image_preparation.h"
#include "resources/embedded_firmware.h"
#include "support/pty_pair.h"
#include "update/image_state.h"

#include <QCheckBox>
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QTest>

#include <algorithm>
#include <csignal>
#include <memory>

namespace qr5820::test {
namespace {

using namespace std::chrono_literals;

// Each usable port costs the probe its line check; enough of them hold the thread for a while.
constexpr int kProbedPorts = 20;
constexpr auto kStartLimit = 60s;
// A window counts as drawn when it looks like its own rendering almost everywhere.
constexpr double kDrawnShare = 0.95;

// The banner as the program draws it at start-up.
QImage ExpectedBanner() {
    FirmwareImage image;
    PreparedImage prepared;
    EXPECT_TRUE(PrepareImage(image, ImageSource{EmbeddedFirmware(), {}, false}, prepared));
    const app::BannerTexts texts = {"Updater for QR-5820     Ver. " + QString::fromStdString(VersionText(prepared.mainVersion)),
                                    "Checking COM Port Connection....."};
    return app::BannerWindow(QPixmap(":/qr5820/banner.png"), texts, nullptr).grab().toImage();
}

TEST(WindowManager, BannerIsOnTheScreenWhileThePortsAreProbed) {
    std::vector<std::unique_ptr<PtyPair>> ports;
    std::string table;
    for (int i = 0; i < kProbedPorts; ++i) {
        ports.push_back(std::make_unique<PtyPair>());
        ASSERT_TRUE(ports.back()->ok());
        table += (table.empty() ? "" : ":") + ports.back()->slavePath();
    }
    const QImage expected = ExpectedBanner();
    // The banner is centred on the screen while the main window is not yet shown.
    const QRect area(QGuiApplication::primaryScreen()->availableGeometry().center() - expected.rect().center(),
                     expected.size());

    UpdaterProcess updater({}, {{"QR5820_NO_SYSTEM_PORTS", "1"}, {"QR5820_PORTS", table}});
    ASSERT_TRUE(updater.Started());
    // Looks at the screen until the banner is seen or the program reports its window up.
    double likeness = 0;
    bool ready = false;
    for (const auto deadline = std::chrono::steady_clock::now() + kStartLimit;
         likeness < kDrawnShare && !ready && std::chrono::steady_clock::now() < deadline;) {
        likeness = std::max(likeness, LikeShare(OnScreen(area), expected));
        ready = updater.Ready(5ms);
    }
    EXPECT_GE(likeness, kDrawnShare) << "the banner never stood drawn on the screen";
    if (!ready) {
        EXPECT_TRUE(updater.Ready(kStartLimit)) << "the window never came up";
    }
    EXPECT_LT(LikeShare(OnScreen(area), expected), kDrawnShare) << "the banner stayed after the probe";
    updater.Signal(SIGTERM);
    EXPECT_TRUE(updater.End(kStartLimit).has_value());
}

TEST_F(DesktopFixture, MustInputFileNameBoxShowsItsTextOnTheScreen) {
    Start({"set"});
    answerer.boxes.clear();
    answerer.dialogActions.push_back([](QDialog& settings) {
        settings.findChild<QCheckBox*>("useFileBox")->click();
        ClickLater(settings.findChild<QPushButton*>("setButton"));
    });
    double likeness = 0;
    answerer.onBox = [&](const SeenBox&) {
        QWidget* box = QApplication::activeModalWidget();
        // Drawn from the moment the window manager has shown it; before that no window is.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(box));
        likeness = LikeShare(OnScreen(ScreenArea(*box)), box->grab().toImage());
    };
    answerer.dialogActions.push_back([](QDialog& settings) { settings.reject(); });
    dialog->OnSpecialSettings();

    ASSERT_EQ(answerer.Texts(), std::vector<QString>{"Must input file name"});
    EXPECT_GE(likeness, kDrawnShare);
}

}  // namespace
}  // namespace qr5820::test
