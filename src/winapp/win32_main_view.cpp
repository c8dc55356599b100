// What the main dialog's behaviour asks of the window, done with the dialog's controls.

#include "desktop/desktop_texts.h"
#include "resources/windows/resource_ids.h"
#include "winapp/win32_about_box.h"
#include "winapp/win32_combo_list.h"
#include "winapp/win32_main_window.h"
#include "winapp/win32_message_box.h"
#include "winapp/win32_special_settings.h"
#include "platform/win32_text.h"

#include <commctrl.h>

namespace qr5820::winapp {
namespace {

using desktop::MainControl;

// In the order of desktop::MainControl.
constexpr int kControlIds[desktop::kMainControlCount] = {
    IDC_SPECIAL_SETTINGS,     // SpecialSettings
    IDC_PORT_LIST,            // PortList
    IDC_SPEED_LIST,           // SpeedList
    IDC_CHECKSUM,             // Checksum
    IDC_PROGRESS,             // Progress
    IDC_WRITE,                // Write
    IDCANCEL,                 // Exit
    IDC_BOOT_VERSION,         // BootVersion
    IDC_BOOT_CHECKSUM,        // BootChecksum
    IDC_BOOT_VERSION_LABEL,   // BootVersionLabel
    IDC_BOOT_CHECKSUM_LABEL,  // BootChecksumLabel
};

bool IsPushButton(HWND control) {
    return (SendMessageW(control, WM_GETDLGCODE, 0, 0) & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) != 0;
}

// The window need not be on the screen yet: the start-up runs before it is shown.
bool TakesFocus(HWND control) {
    const LONG_PTR style = GetWindowLongPtrW(control, GWL_STYLE);
    return (style & WS_TABSTOP) && (style & WS_VISIBLE) && !(style & WS_DISABLED);
}

}  // namespace

HWND MainWindow::Control(MainControl control) const {
    return GetDlgItem(dialog_, kControlIds[static_cast<int>(control)]);
}

void MainWindow::SetTitle(const std::string& title) { SetWindowTextW(dialog_, Utf8ToWide(title).c_str()); }

void MainWindow::SetText(MainControl control, const std::string& text) {
    SetWindowTextW(Control(control), Utf8ToWide(text).c_str());
}

void MainWindow::SetEnabled(MainControl control, bool enabled) {
    HWND window = Control(control);
    // A disabled control drops the keyboard focus, and the dialog would be left without one.
    if (!enabled && GetFocus() == window) focusBeforeDisable_ = window;
    EnableWindow(window, enabled);
    if (enabled && window == focusBeforeDisable_) {
        focusBeforeDisable_ = nullptr;
        // Unless the person has gone to another window meanwhile.
        const HWND focus = GetFocus();
        if (!focus || IsChild(dialog_, focus))
            SendMessageW(dialog_, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(window), TRUE);
    }
}

void MainWindow::SetVisible(MainControl control, bool visible) {
    ShowWindow(Control(control), visible ? SW_SHOW : SW_HIDE);
}

void MainWindow::SetDefaultButton(MainControl button) {
    SendMessageW(dialog_, DM_SETDEFID, kControlIds[static_cast<int>(button)], 0);
}

void MainWindow::FillList(MainControl list, const std::vector<desktop::ListEntry>& entries, int selected) {
    FillComboList(Control(list), entries, selected);
    if (list != MainControl::PortList) return;
    portDetails_.clear();
    for (const desktop::ListEntry& entry : entries) portDetails_.push_back(entry.tooltip);
    ShowSelectedPortDetails();
}

void MainWindow::SetCloseCommandEnabled(bool enabled) {
    // Graying the menu's Close grays the Close box too.
    if (HMENU menu = GetSystemMenu(dialog_, FALSE))
        EnableMenuItem(menu, SC_CLOSE, MF_BYCOMMAND | (enabled ? MF_ENABLED : MF_GRAYED));
    // The same span of time, a Write, holds off a log-off or shut-down, and says why.
    if (enabled) ShutdownBlockReasonDestroy(dialog_);
    else ShutdownBlockReasonCreate(dialog_, Utf8ToWide(desktop::kTextWriteRunning).c_str());
}

void MainWindow::FocusFirstControl() {
    // Buttons are passed over: with the focus, a key pressed at once would press them.
    for (HWND control = GetWindow(dialog_, GW_CHILD); control; control = GetWindow(control, GW_HWNDNEXT)) {
        if (TakesFocus(control) && !IsPushButton(control)) {
            SendMessageW(dialog_, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(control), TRUE);
            return;
        }
    }
}

void MainWindow::SetWaitCursor(bool waiting) {
    if (waiting) {
        cursorBeforeWait_ = SetCursor(LoadCursorW(nullptr, IDC_WAIT));
        return;
    }
    SetCursor(cursorBeforeWait_ ? cursorBeforeWait_ : LoadCursorW(nullptr, IDC_ARROW));
    cursorBeforeWait_ = nullptr;
}

void MainWindow::ShowBanner(const desktop::BannerTexts& texts) { banner_.Show(dialog_, texts); }

void MainWindow::HideBanner() { banner_.Hide(); }

BoxAnswer MainWindow::ShowMessageBox(const std::string& text, const std::string& title, BoxIcon icon,
                                     BoxButtons buttons) {
    return winapp::ShowMessageBox(dialog_, text, title, icon, buttons);
}

void MainWindow::SetProgressRange(int maximum) {
    SendMessageW(Control(MainControl::Progress), PBM_SETRANGE32, 0, maximum);
}

void MainWindow::SetProgressPosition(int position) {
    // The bar's start is its empty state.
    SendMessageW(Control(MainControl::Progress), PBM_SETPOS, static_cast<WPARAM>(position < 0 ? 0 : position), 0);
}

void MainWindow::WaitForWorker(WorkerMailbox& mailbox, const std::function<bool()>& finished) {
    workerWait_.Run(dialog_, mailbox, finished);
}

void MainWindow::DiscardInput(desktop::InputKind kind) { DiscardQueuedInput(kind); }

bool MainWindow::RunSpecialSettings(desktop::SpecialSettingsBehaviour& settings) {
    return winapp::RunSpecialSettings(instance_, dialog_, settings);
}

void MainWindow::ShowAbout(const std::string& title, const std::string& productLine) {
    RunAboutBox(instance_, dialog_, title, productLine);
}

void MainWindow::EndDialog() { ::EndDialog(dialog_, IDCANCEL); }

}  // namespace qr5820::winapp
