/*
 * Shows the Special Settings dialog as a Win32 modal dialog and serves as the view that
 * desktop::SpecialSettingsBehaviour drives. RunSpecialSettings hands the address of a stack
 * SpecialSettingsDialog to DialogBoxParamW. DialogProc stores it on WM_INITDIALOG and passes each
 * later WM_COMMAND to OnCommand, which forwards clicks and list changes to the behaviour. The
 * behaviour answers through the view's setters, which reach controls by the ids that ControlId
 * gives.
 */
#include "winapp/win32_special_settings.h"

#include "resources/windows/resource_ids.h"
#include "winapp/win32_combo_list.h"
#include "winapp/win32_message_box.h"
#include "platform/win32_text.h"

#include <commdlg.h>

#include <vector>

namespace qr5820::winapp {
namespace {

using desktop::SettingsControl;

// Set maps to IDOK, so a click on Set and Return on the default button arrive as the same command.
int ControlId(SettingsControl control) {
    switch (control) {
        case SettingsControl::UseUserFile: return IDC_USE_USER_FILE;
        case SettingsControl::Path: return IDC_PATH;
        case SettingsControl::Refer: return IDC_REFER;
        case SettingsControl::NormalSpeedList: return IDC_NORMAL_SPEED;
        case SettingsControl::HighSpeedList: return IDC_HIGH_SPEED;
        case SettingsControl::Set: return IDOK;
    }
    return 0;
}

// Room for the longest path Windows takes.
constexpr DWORD kPathCapacity = 32768;

class SpecialSettingsDialog final : public desktop::SpecialSettingsView {
public:
    explicit SpecialSettingsDialog(desktop::SpecialSettingsBehaviour& behaviour) : behaviour_(behaviour) {}

    static INT_PTR CALLBACK DialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

    void SetTitle(const std::string& title) override { SetWindowTextW(dialog_, Utf8ToWide(title).c_str()); }
    void SetDefaultButton(SettingsControl button) override {
        SendMessageW(dialog_, DM_SETDEFID, ControlId(button), 0);
    }
    void SetEnabled(SettingsControl control, bool enabled) override {
        EnableWindow(GetDlgItem(dialog_, ControlId(control)), enabled);
    }
    void SetChecked(SettingsControl control, bool checked) override {
        CheckDlgButton(dialog_, ControlId(control), checked ? BST_CHECKED : BST_UNCHECKED);
    }
    void SetText(SettingsControl control, const std::string& text) override {
        SetDlgItemTextW(dialog_, ControlId(control), Utf8ToWide(text).c_str());
    }
    void FillList(SettingsControl list, const std::vector<desktop::ListEntry>& entries, int selected) override {
        FillComboList(GetDlgItem(dialog_, ControlId(list)), entries, selected);
    }
    std::optional<std::string> AskForFileName(const desktop::FileFilter& filter) override;
    BoxAnswer ShowMessageBox(const std::string& text, const std::string& title, BoxIcon icon,
                             BoxButtons buttons) override {
        return winapp::ShowMessageBox(dialog_, text, title, icon, buttons);
    }

private:
    void OnCommand(int id, int code);

    desktop::SpecialSettingsBehaviour& behaviour_;
    // Null until WM_INITDIALOG; it is set before the behaviour's OnInitDialog runs, so the setters
    // called there act on the live dialog.
    HWND dialog_ = nullptr;
};

// Returns the chosen path as UTF-8, or nothing when GetOpenFileNameW returns zero, which it does
// both for Cancel and for a failure.
std::optional<std::string> SpecialSettingsDialog::AskForFileName(const desktop::FileFilter& filter) {
    // One filter: its caption, its pattern, and the empty pair that ends the list.
    std::wstring filters = Utf8ToWide(filter.caption);
    // Appended one at a time because a literal containing L'\0' would stop at its first null;
    // c_str() supplies the final terminator after the last one.
    filters += L'\0';
    filters += Utf8ToWide(filter.pattern);
    filters += L'\0';
    std::vector<wchar_t> path(kPathCapacity, L'\0');
    OPENFILENAMEW open{};
    open.lStructSize = sizeof open;
    open.hwndOwner = dialog_;
    open.lpstrFilter = filters.c_str();
    open.lpstrFile = path.data();
    open.nMaxFile = kPathCapacity;
    open.Flags = OFN_EXPLORER | OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT;
    if (!GetOpenFileNameW(&open)) return std::nullopt;
    return WideToUtf8(path.data());
}

// Buttons act only on BN_CLICKED and lists only on CBN_SELCHANGE; other notifications carrying the
// same id do nothing.
void SpecialSettingsDialog::OnCommand(int id, int code) {
    switch (id) {
        case IDC_USE_USER_FILE:
            if (code == BN_CLICKED) behaviour_.OnToggleUserFile();
            break;
        case IDC_REFER:
            if (code == BN_CLICKED) behaviour_.OnRefer();
            break;
        case IDC_NORMAL_SPEED:
            if (code != CBN_SELCHANGE) break;
            // When SelectedItemData gives no value, the behaviour is not told of the change.
            if (const std::optional<int> speedCode = SelectedItemData(GetDlgItem(dialog_, id)))
                behaviour_.OnNormalSpeedSelected(*speedCode);
            break;
        case IDC_HIGH_SPEED:
            if (code != CBN_SELCHANGE) break;
            if (const std::optional<int> speedCode = SelectedItemData(GetDlgItem(dialog_, id)))
                behaviour_.OnHighSpeedSelected(*speedCode);
            break;
        case IDOK:
            // Set closes the dialog only when the behaviour accepts; otherwise the dialog stays
            // open.
            if (behaviour_.OnSet()) EndDialog(dialog_, IDOK);
            break;
        case IDCANCEL:
            // The dialog manager also sends IDCANCEL for Escape and the Close box, so all three
            // end the dialog without asking the behaviour.
            EndDialog(dialog_, IDCANCEL);
            break;
    }
}

INT_PTR CALLBACK SpecialSettingsDialog::DialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        // lParam is the pointer from RunSpecialSettings; GWLP_USERDATA keeps it for every later
        // message.
        auto* self = reinterpret_cast<SpecialSettingsDialog*>(lParam);
        SetWindowLongPtrW(dialog, GWLP_USERDATA, lParam);
        self->dialog_ = dialog;
        self->behaviour_.OnInitDialog(*self);
        return TRUE;
    }
    // Messages that come before WM_INITDIALOG, such as WM_SETFONT, find no pointer yet and go to
    // default handling.
    auto* self = reinterpret_cast<SpecialSettingsDialog*>(GetWindowLongPtrW(dialog, GWLP_USERDATA));
    if (!self || message != WM_COMMAND) return FALSE;
    self->OnCommand(LOWORD(wParam), HIWORD(wParam));
    return TRUE;
}

}  // namespace

bool RunSpecialSettings(HINSTANCE instance, HWND owner, desktop::SpecialSettingsBehaviour& behaviour) {
    // Living on this frame is enough, because DialogBoxParamW returns only after EndDialog, so the
    // stored pointer never outlives the object.
    SpecialSettingsDialog dialog(behaviour);
    // Compares the value OnCommand gave EndDialog; a dialog that could not be created returns -1
    // and counts as false.
    return DialogBoxParamW(instance, MAKEINTRESOURCEW(IDD_SPECIAL_SETTINGS), owner, SpecialSettingsDialog::DialogProc,
                           reinterpret_cast<LPARAM>(&dialog)) == IDOK;
}

}  // namespace qr5820::winapp
