#pragma once
// A drop-down list's entries, each with its item data, as both dialogs fill and read them, and the
// Close command's key on it.

#include "desktop/dialog_controls.h"

#include <windows.h>

#include <optional>
#include <vector>

namespace qr5820::winapp {

// Replaces the entries and selects entry `selected` (-1: none).
void FillComboList(HWND list, const std::vector<desktop::ListEntry>& entries, int selected);
// The item data of the selected entry; nothing when none is selected.
std::optional<int> SelectedItemData(HWND list);
// Alt+F4 on the list is the window's Close command, as on any other control. (Some drop-down lists
// keep every Alt key to themselves, and the window never hears of it.)
void PassAltF4ToWindow(HWND list);

}  // namespace qr5820::winapp
