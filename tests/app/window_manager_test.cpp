// The desktop program on a display that openbox manages, seen as a person sees it: the banner is
// on the screen while the start-up probes the ports, a message box shows its text, and no window
// asks the window manager for a minimize or maximize button.

#include "desktop_fixture.h"
#include "screen_capture.h"
#include "updater_process.h"

#include "image/image_preparation.h"
#include "resources/embedded_firmware.h"
#include "support/pty_pair.h"
#include "update/image_state.h"

#include <QCheckBox>
#include <QGuiApplication>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QTest>

#include <algorithm>
#include <csignal>
#include <map>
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

// What the window manager reads off a window about its buttons: what the window's Motif hints ask
// for, whether its size hints fix its size, and whether the window manager allows maximizing it.
struct ButtonsAsked {
    bool hintsRead = false;
    bool minimizeAsked = true, maximizeAsked = true;
    bool fixedSize = false;
    bool maximizeAllowed = true;
};

// One property as xprop prints it; empty when it could not be read.
QString XProperty(const QWidget& window, const char* name) {
    QProcess xprop;
    xprop.start("xprop", {"-id", QString::number(window.winId()), QString::fromLatin1(name)});
    if (!xprop.waitForFinished(30000) || xprop.exitCode() != 0) return {};
    return QString::fromLocal8Bit(xprop.readAllStandardOutput());
}

ButtonsAsked ButtonsOf(const QWidget& window) {
    // Motif hints: flags, functions, decorations; a function or decoration counts when its flag is set.
    constexpr unsigned kFunctionsFlag = 1, kDecorationsFlag = 2;
    constexpr unsigned kFunctionMinimize = 0x08, kFunctionMaximize = 0x10;
    constexpr unsigned kDecorationMinimize = 0x20, kDecorationMaximize = 0x40;
    ButtonsAsked asked;
    const QStringList motif = XProperty(window, "_MOTIF_WM_HINTS").section(" = ", 1).trimmed().split(", ");
    if (motif.size() >= 3) {
        bool ok[3];
        const unsigned flags = motif[0].toUInt(&ok[0], 16), functions = motif[1].toUInt(&ok[1], 16),
                       decorations = motif[2].toUInt(&ok[2], 16);
        asked.hintsRead = ok[0] && ok[1] && ok[2];
        const bool functionsSet = flags & kFunctionsFlag, decorationsSet = flags & kDecorationsFlag;
        asked.minimizeAsked = (functionsSet && (functions & kFunctionMinimize)) ||
                              (decorationsSet && (decorations & kDecorationMinimize));
        asked.maximizeAsked = (functionsSet && (functions & kFunctionMaximize)) ||
                              (decorationsSet && (decorations & kDecorationMaximize));
    }
    const QString normal = XProperty(window, "WM_NORMAL_HINTS");
    const QRegularExpression minimum("minimum size: (\\d+) by (\\d+)"), maximum("maximum size: (\\d+) by (\\d+)");
    const auto least = minimum.match(normal), most = maximum.match(normal);
    asked.fixedSize = least.hasMatch() && most.hasMatch() && least.captured(1) == most.captured(1) &&
                      least.captured(2) == most.captured(2);
    const QString allowed = XProperty(window, "_NET_WM_ALLOWED_ACTIONS");
    asked.maximizeAllowed = allowed.contains("_NET_WM_ACTION_MAXIMIZE");
    return asked;
}

// The main window and every box and dialog of it, as the window manager has framed them.
TEST_F(DesktopFixture, NoWindowAsksForAMinimizeOrMaximizeButton) {
    Start({"set"});
    answerer.boxes.clear();
    std::map<QString, ButtonsAsked> windows;
    const auto look = [&windows](QWidget& window) {
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window)) << window.windowTitle().toStdString();
        windows[window.windowTitle()] = ButtonsOf(window);
    };
    look(*dialog);
    answerer.onBox = [&](const SeenBox&) { look(*QApplication::activeModalWidget()); };
    answerer.answers = {QMessageBox::Cancel};
    Find<QPushButton>("exitButton")->click();
    answerer.dialogActions.push_back([&](QDialog& settings) {
        look(settings);
        settings.reject();
    });
    dialog->OnSpecialSettings();
    answerer.dialogActions.push_back([&](QDialog& about) {
        look(about);
        about.reject();
    });
    dialog->OnAbout();

    ASSERT_EQ(windows.size(), 4u) << "the main window, Confirmation, Special Settings and About";
    for (const auto& [title, asked] : windows) {
        SCOPED_TRACE(title.toStdString());
        ASSERT_TRUE(asked.hintsRead);
        EXPECT_FALSE(asked.minimizeAsked);
        EXPECT_FALSE(asked.maximizeAsked);
        // A window of fixed size cannot be maximized, and the window manager offers no maximizing.
        EXPECT_TRUE(asked.fixedSize);
        EXPECT_FALSE(asked.maximizeAllowed);
        // openbox lets no window drop its iconify button (it keeps minimizing for every dialog whatever
        // the window asks), so the test does not ask for that of it.
    }
}

}  // namespace
}  // namespace qr5820::test
