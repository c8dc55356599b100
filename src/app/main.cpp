// qr5820-updater: the desktop program of the updater.

#include "app/updater_app.h"
#include "resources/embedded_firmware.h"

int main(int argc, char** argv) { return qr5820::app::RunUpdaterApp(argc, argv, qr5820::EmbeddedFirmware()); }
