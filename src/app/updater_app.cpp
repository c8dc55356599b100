#include "app/updater_app.h"

#include "app/banner.h"
#include "app/forgetful_settings.h"
#include "app/quit_signals.h"
#include "app/ready_notice.h"
#include "app/updater_dialog.h"

#include <QApplication>
#include <QSessionManager>

namespace qr5820::app {
namespace {

// The words the user gave, as given: the toolkit takes its own options out of argv.
QStringList ArgumentsAsGiven(int argc, char** argv) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
    return arguments;
}

}  // namespace

int RunUpdaterApp(int argc, char** argv, std::span<const uint8_t> embeddedFirmware) {
    const QStringList arguments = ArgumentsAsGiven(argc, argv);
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("qr5820-updater"));
    QApplication::setDesktopFileName(QStringLiteral("qr5820-updater"));
    // Before anything that must be put away: a kill from outside then ends through the returns below.
    QuitSignals quitSignals;
    const ForgetfulSettings nothingKept;

    // The process-wide objects, in this order; the dialog uses them and ends first.
    PortTable ports;
    LoaderLink link;
    link.SetPortTable(ports);
    FirmwareImage image;
    Banner banner;
    UpdaterDialog dialog(link, image, embeddedFirmware, arguments, banner);

    // A desktop session that wants to log out while a Write runs is told no.
    QObject::connect(&application, &QGuiApplication::commitDataRequest, &dialog, [&dialog](QSessionManager& manager) {
        if (!dialog.MaySessionEnd()) manager.cancel();
    });

    dialog.OnInitDialog();
    if (quitSignals.Requested()) return 0;
    NoticeReadyWhenShown(dialog);
    dialog.show();
    QObject::connect(&dialog, &QDialog::finished, &application, &QApplication::quit);
    application.exec();
    return 0;
}

}  // namespace qr5820::app
