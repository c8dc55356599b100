#pragma once
// A drop-down list's entries, each with its item data, as both dialogs fill and read them.

#include "desktop/dialog_controls.h"

#include <windows.h>

#include <optional>
#include <vector>

namespace qr5820::winapp {

// Replaces the entries and selects entry `selected` (-1: none).
void FillComboList(HWND list, const std::vector<desktop::ListEntry>& entries, int selected);
// The item data of the selected entry; nothing when none is selected.
std::optional<int> SelectedItemData(HWND list);

}  // namespace qr5820::winapp
