#pragma once
// What the Special Settings behaviour asks of a face's dialog.

#include "desktop/dialog_controls.h"
#include "update/front_end.h"

#include <optional>
#include <string>
#include <vector>

namespace qr5820::desktop {

class SpecialSettingsView {
public:
    virtual ~SpecialSettingsView() = default;

    virtual void SetTitle(const std::string& title) = 0;
    // The button that Return presses when the focus is not on a push button.
    virtual void SetDefaultButton(SettingsControl button) = 0;
    virtual void SetEnabled(SettingsControl control, bool enabled) = 0;
    virtual void SetChecked(SettingsControl control, bool checked) = 0;
    virtual void SetText(SettingsControl control, const std::string& text) = 0;
    // Replaces a list's entries and selects entry `selected` (-1: none).
    virtual void FillList(SettingsControl list, const std::vector<ListEntry>& entries, int selected) = 0;
    // The open-file dialog, owned by this dialog; nothing when the person cancels it.
    virtual std::optional<std::string> AskForFileName(const FileFilter& filter) = 0;
    virtual BoxAnswer ShowMessageBox(const std::string& text, const std::string& title, BoxIcon icon,
                                     BoxButtons buttons) = 0;
};

}  // namespace qr5820::desktop
