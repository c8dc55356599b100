// qr5820-updater.exe: the desktop program of the updater on Windows.

#include "image/firmware_image.h"
#include "protocol/loader_link.h"
#include "resources/embedded_firmware.h"
#include "winapp/win32_main_window.h"
#include "platform/win32_text.h"

#include <windows.h>

#include <commctrl.h>
#include <shellapi.h>

#include <string>
#include <vector>

namespace {

// The whole command line, the program first, split as the C runtime splits it.
std::vector<std::string> CommandLineWords() {
    std::vector<std::string> words;
    int count = 0;
    LPWSTR* split = CommandLineToArgvW(GetCommandLineW(), &count);
    if (!split) return words;
    for (int i = 0; i < count; ++i) words.push_back(qr5820::WideToUtf8(split[i]));
    LocalFree(split);
    return words;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
    // The progress bar and the tooltip, in the look of the common controls that the manifest asks for.
    const INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES | ICC_PROGRESS_CLASS | ICC_BAR_CLASSES};
    InitCommonControlsEx(&controls);

    // The process-wide objects, in this order; the dialog uses them and ends first.
    qr5820::PortTable ports;
    qr5820::LoaderLink link;
    link.SetPortTable(ports);
    qr5820::FirmwareImage image;
    qr5820::winapp::MainWindow window(instance, link, image, qr5820::EmbeddedFirmware(), CommandLineWords());
    window.Run();
    return 0;
}
