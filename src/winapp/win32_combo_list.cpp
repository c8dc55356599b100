#include "winapp/win32_combo_list.h"

#include "platform/win32_text.h"

#include <commctrl.h>

namespace qr5820::winapp {
namespace {

LRESULT CALLBACK AltF4ToWindow(HWND list, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR) {
    if (message == WM_SYSKEYDOWN && wParam == VK_F4 && (HIWORD(lParam) & KF_ALTDOWN)) {
        SendMessageW(GetAncestor(list, GA_ROOT), WM_SYSCOMMAND, SC_CLOSE, 0);
        return 0;
    }
    if (message == WM_NCDESTROY) RemoveWindowSubclass(list, AltF4ToWindow, 0);
    return DefSubclassProc(list, message, wParam, lParam);
}

}  // namespace

void FillComboList(HWND list, const std::vector<desktop::ListEntry>& entries, int selected) {
    SendMessageW(list, CB_RESETCONTENT, 0, 0);
    for (const desktop::ListEntry& entry : entries) {
        const LRESULT index =
            SendMessageW(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Utf8ToWide(entry.text).c_str()));
        SendMessageW(list, CB_SETITEMDATA, static_cast<WPARAM>(index), entry.data);
    }
    SendMessageW(list, CB_SETCURSEL, static_cast<WPARAM>(selected), 0);
}

std::optional<int> SelectedItemData(HWND list) {
    const LRESULT index = SendMessageW(list, CB_GETCURSEL, 0, 0);
    if (index == CB_ERR) return std::nullopt;
    return static_cast<int>(SendMessageW(list, CB_GETITEMDATA, static_cast<WPARAM>(index), 0));
}

void PassAltF4ToWindow(HWND list) { SetWindowSubclass(list, AltF4ToWindow, 0, 0); }

}  // namespace qr5820::winapp
