// desktop_screenshots OUTPUT_FOLDER: renders the desktop program's windows to PNG files so that
// they can be looked at: the main window idle, with the boot displays, in the middle of a Write,
// the banner and the Special Settings dialog. Run it under a real X server (make screenshots).

#include "app/banner.h"
#include "app/updater_dialog.h"
#include "modal_answerer.h"
#include "resources/embedded_firmware.h"
#include "support/virtual_radio_process.h"
#include "update/image_state.h"

#include <QApplication>
#include <QDir>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

#include <cstdio>
#include <memory>

namespace {

using qr5820::app::UpdaterDialog;

bool Save(QWidget& window, const QDir& folder, const char* name) {
    if (!QTest::qWaitForWindowExposed(&window)) std::fprintf(stderr, "%s: the window was not exposed\n", name);
    const QString path = folder.filePath(QString::fromLatin1(name));
    const bool saved = window.grab().save(path, "PNG");
    std::printf("%s %s\n", saved ? "wrote" : "could not write", qPrintable(path));
    return saved;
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
    qr5820::LoaderLink link;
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
        if (shown.Window()) ok = Save(*shown.Window(), folder, "banner.png") && ok;
        shown.Hide();
    }

    UpdaterDialog designer(link, image, qr5820::EmbeddedFirmware(), {"qr5820-updater", "set", "boot"}, banner);
    designer.OnInitDialog();
    designer.show();
    ok = Save(designer, folder, "main-window-boot.png") && ok;

    answerer.dialogActions.push_back([&](QDialog& settings) {
        ok = Save(settings, folder, "special-settings.png") && ok;
        settings.reject();
    });
    designer.OnSpecialSettings();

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
