// desktop_screenshots OUTPUT_FOLDER: renders the desktop program's windows to PNG files so that
// they can be looked at: the main window idle, with the boot displays, in the middle of a Write,
// the Special Settings dialog, and as they stand on the screen, the banner while the probe holds
// the thread and the "Must input file name" box. Run it on a display that a window manager
// manages (make screenshots: with-openbox.sh).

#include "app/banner.h"
#include "app/updater_dialog.h"
#include "modal_answerer.h"
#include "screen_capture.h"
#include "resources/embedded_firmware.h"
#include "support/virtual_radio_process.h"
#include "update/image_state.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

#include <cstdio>
#include <memory>

namespace {

using qr5820::app::UpdaterDialog;

bool Write(const QImage& picture, const QDir& folder, const char* name) {
    const QString path = folder.filePath(QString::fromLatin1(name));
    const bool saved = picture.save(path, "PNG");
    std::printf("%s %s\n", saved ? "wrote" : "could not write", qPrintable(path));
    return saved;
}

// The window's own rendering, once it is on the screen.
bool Save(QWidget& window, const QDir& folder, const char* name) {
    if (!QTest::qWaitForWindowExposed(&window)) std::fprintf(stderr, "%s: the window was not exposed\n", name);
    return Write(window.grab().toImage(), folder, name);
}

// What the screen shows where the window stands, as it is now: nothing is waited for.
bool SaveFromScreen(const QWidget& window, const QDir& folder, const char* name) {
    return Write(qr5820::test::OnScreen(qr5820::test::ScreenArea(window)), folder, name);
}

}  // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: desktop_screenshots OUTPUT_FOLDER\n");
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    folder.mkpath(".");

    qr5820::test::VirtualRadioProcess radio({"--entry-baud", "9600"});
    if (!radio.ok()) {
        std::fprintf(stderr, "desktop_screenshots: the virtual radio did not start\n");
        return 1;
    }
    qputenv("QR5820_NO_SYSTEM_PORTS", "1");
    qputenv("QR5820_PORTS", QByteArray::fromStdString(radio.devicePath()));

    qr5820::test::ModalAnswerer answerer;
    qr5820::PortTable ports;
    qr5820::LoaderLink link;
    link.SetPortTable(ports);
    qr5820::FirmwareImage image;
    qr5820::app::Banner banner;
    bool ok = true;

    {
        UpdaterDialog idle(link, image, qr5820::EmbeddedFirmware(), {"qr5820-updater"}, banner);
        idle.OnInitDialog();
        idle.show();
        ok = Save(idle, folder, "main-window.png") && ok;

        qr5820::app::Banner shown;
        shown.Enable(true);
        shown.SetTexts({idle.windowTitle(), "Checking COM Port Connection....."});
        shown.Show(&idle);
        // As during the probe: no event is handled between showing the banner and looking.
        if (shown.Window()) ok = SaveFromScreen(*shown.Window(), folder, "banner.png") && ok;
        shown.Hide();
    }

    UpdaterDialog designer(link, image, qr5820::EmbeddedFirmware(), {"qr5820-updater", "set", "boot"}, banner);
    designer.OnInitDialog();
    designer.show();
    ok = Save(designer, folder, "main-window-boot.png") && ok;

    // Set with "Use my Mot file" ticked and no file chosen brings up the box.
    answerer.dialogActions.push_back([&](QDialog& settings) {
        ok = Save(settings, folder, "special-settings.png") && ok;
        settings.findChild<QCheckBox*>("useFileBox")->click();
        qr5820::test::ClickLater(settings.findChild<QPushButton*>("setButton"));
    });
    answerer.onBox = [&](const qr5820::test::SeenBox& seen) {
        QWidget* box = QApplication::activeModalWidget();
        if (seen.text != "Must input file name" || !box) return;
        if (!QTest::qWaitForWindowExposed(box)) std::fprintf(stderr, "the box was not exposed\n");
        ok = SaveFromScreen(*box, folder, "must-input-file-name.png") && ok;
    };
    answerer.dialogActions.push_back([](QDialog& settings) { settings.reject(); });
    designer.OnSpecialSettings();
    answerer.onBox = nullptr;

    auto* bar = designer.findChild<QProgressBar*>("progressBar");
    bool midWriteSaved = false;
    QObject::connect(bar, &QProgressBar::valueChanged, &designer, [&](int value) {
        if (midWriteSaved || value < bar->maximum() * 2 / 5) return;
        midWriteSaved = true;
        ok = Save(designer, folder, "main-window-writing.png") && ok;
    });
    designer.findChild<QPushButton*>("writeButton")->click();
    if (!midWriteSaved || answerer.boxes.empty() || answerer.boxes.back().text != "Writing completed.") {
        std::fprintf(stderr, "desktop_screenshots: the Write did not complete\n");
        ok = false;
    }
    return ok ? 0 : 1;
}
