/*
 * Runs the main dialog modally and passes its messages to the main dialog behaviour, which drives
 * the window back through the MainView overrides. DialogProc stores the MainWindow in the dialog's
 * user data and sets up the icons, the About entry and the port tooltip. The behaviour then starts
 * up. After that, commands, system commands, close requests and session-end queries go to the
 * behaviour, and the wake message goes to the worker wait. A change of port selection also picks
 * the tooltip text from portDetails_, which FillList keeps in step with the list.
 */
#include "winapp/win32_main_window.h"

#include "desktop/desktop_texts.h"
#include "resources/windows/resource_ids.h"
#include "winapp/win32_combo_list.h"
#include "platform/win32_text.h"

#include <tuple>

namespace qr5820::winapp {
namespace {

// An entry of our own in the system menu: below 0xF000, the low four bits clear.
constexpr UINT kAboutCommand = 0x0010;

void SetWindowIcons(HWND dialog, HINSTANCE instance) {
    for (auto [which, width, height] : {std::tuple{ICON_BIG, SM_CXICON, SM_CYICON},
                                        std::tuple{ICON_SMALL, SM_CXSMICON, SM_CYSMICON}}) {
        // Each slot is loaded at its own system size, so each one gets the resource image chosen
        // for that size.
        const HANDLE icon = LoadImageW(instance, MAKEINTRESOURCEW(IDI_APP), IMAGE_ICON, GetSystemMetrics(width),
                                       GetSystemMetrics(height), LR_DEFAULTCOLOR);
        SendMessageW(dialog, WM_SETICON, which, reinterpret_cast<LPARAM>(icon));
    }
}

void AddAboutToSystemMenu(HWND dialog) {
    HMENU menu = GetSystemMenu(dialog, FALSE);
    if (!menu) return;
    AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    AppendMenuW(menu, MF_STRING, kAboutCommand, Utf8ToWide(desktop::kAboutMenuText).c_str());
}

}  // namespace

MainWindow::MainWindow(HINSTANCE instance, LoaderLink& link, FirmwareImage& image,
                       std::span<const uint8_t> embeddedFirmware, std::vector<std::string> arguments)
    : instance_(instance),
      banner_(instance),
      behaviour_(*this, link, image, embeddedFirmware, std::move(arguments)) {}

void MainWindow::Run() {
    DialogBoxParamW(instance_, MAKEINTRESOURCEW(IDD_UPDATER), nullptr, DialogProc, reinterpret_cast<LPARAM>(this));
}

INT_PTR CALLBACK MainWindow::DialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        auto* self = reinterpret_cast<MainWindow*>(lParam);
        SetWindowLongPtrW(dialog, GWLP_USERDATA, lParam);
        self->dialog_ = dialog;
        self->OnInitDialog();
        // The start-up has put the focus where it belongs.
        return FALSE;
    }
    // Messages that come before WM_INITDIALOG find the user data still zero and are left to the
    // dialog manager.
    auto* self = reinterpret_cast<MainWindow*>(GetWindowLongPtrW(dialog, GWLP_USERDATA));
    return self ? self->OnMessage(message, wParam) : FALSE;
}

void MainWindow::OnInitDialog() {
    SetWindowIcons(dialog_, instance_);
    AddAboutToSystemMenu(dialog_);
    // Attached before the behaviour starts up, so the port list it fills already has a tip for its
    // details.
    portTip_.Attach(dialog_, GetDlgItem(dialog_, IDC_PORT_LIST));
    behaviour_.OnInitDialog();
}

INT_PTR MainWindow::OnMessage(UINT message, WPARAM wParam) {
    switch (message) {
        case WM_COMMAND:
            OnCommand(LOWORD(wParam), HIWORD(wParam));
            return TRUE;
        case WM_SYSCOMMAND:
            return OnSystemCommand(wParam) ? TRUE : FALSE;
        case WM_CLOSE:
            behaviour_.OnCancel();
            return TRUE;
        case WM_QUERYENDSESSION:
            // A dialog procedure has to give its answer through DWLP_MSGRESULT. FALSE there asks
            // that the session not end.
            SetWindowLongPtrW(dialog_, DWLP_MSGRESULT, behaviour_.MaySessionEnd() ? TRUE : FALSE);
            return TRUE;
        case WorkerWait::kWakeMessage:
            workerWait_.OnWake();
            return TRUE;
        default:
            return FALSE;
    }
}

void MainWindow::OnCommand(int id, int code) {
    switch (id) {
        case IDC_WRITE:
            // Only clicks count; the button's other notifications are ignored.
            if (code == BN_CLICKED) behaviour_.OnWrite();
            break;
        case IDCANCEL:
            // The Exit button, Escape and every close request.
            behaviour_.OnCancel();
            break;
        case IDC_SPECIAL_SETTINGS:
            if (code == BN_CLICKED) behaviour_.OnSpecialSettings();
            break;
        case IDC_PORT_LIST:
            // The tooltip text changes first, and then the behaviour learns of the port. A
            // selection without item data reaches only the tooltip.
            if (code != CBN_SELCHANGE) break;
            ShowSelectedPortDetails();
            if (const std::optional<int> port = SelectedItemData(Control(desktop::MainControl::PortList)))
                behaviour_.OnPortSelected(*port);
            break;
        case IDC_SPEED_LIST:
            if (code != CBN_SELCHANGE) break;
            if (const std::optional<int> choice = SelectedItemData(Control(desktop::MainControl::SpeedList)))
                behaviour_.OnSpeedSelected(*choice);
            break;
    }
}

bool MainWindow::OnSystemCommand(WPARAM command) {
    // The system uses the low four bits of a system command, so they are masked off before
    // comparing.
    switch (command & 0xFFF0) {
        case SC_CLOSE:
            // The Close box, the menu's Close and Alt+F4 ask as Exit does, or are refused.
            behaviour_.OnCancel();
            return true;
        case kAboutCommand:
            behaviour_.OnAbout();
            return true;
        default:
            // False leaves Move, Size, Minimize and the other commands to the dialog manager.
            return false;
    }
}

void MainWindow::ShowSelectedPortDetails() {
    const LRESULT index = SendMessageW(Control(desktop::MainControl::PortList), CB_GETCURSEL, 0, 0);
    // CB_ERR (-1), or an index past the details, shows no tip. For example, with three details,
    // index 3 gives the empty text.
    const bool known = index >= 0 && static_cast<size_t>(index) < portDetails_.size();
    portTip_.SetText(known ? portDetails_[static_cast<size_t>(index)] : std::string());
}

}  // namespace qr5820::winapp
