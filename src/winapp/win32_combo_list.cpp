/*
 * Fills a drop-down list from entries, each with an integer of item data, and reads back the item
 * data of the current selection.
 */
#include "winapp/win32_combo_list.h"

#include "platform/win32_text.h"

namespace qr5820::winapp {

void FillComboList(HWND list, const std::vector<desktop::ListEntry>& entries, int selected) {
    SendMessageW(list, CB_RESETCONTENT, 0, 0);
    for (const desktop::ListEntry& entry : entries) {
        const LRESULT index =
            SendMessageW(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Utf8ToWide(entry.text).c_str()));
        // CB_ADDSTRING returns the index where the text landed, so the data stays with its entry
        // even in a sorted list.
        SendMessageW(list, CB_SETITEMDATA, static_cast<WPARAM>(index), entry.data);
    }
    SendMessageW(list, CB_SETCURSEL, static_cast<WPARAM>(selected), 0);
}

std::optional<int> SelectedItemData(HWND list) {
    const LRESULT index = SendMessageW(list, CB_GETCURSEL, 0, 0);
    if (index == CB_ERR) return std::nullopt;
    return static_cast<int>(SendMessageW(list, CB_GETITEMDATA, static_cast<WPARAM>(index), 0));
}

}  // namespace qr5820::winapp
