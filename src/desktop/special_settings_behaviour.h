#pragma once
// The Special Settings dialog's rules: a file of the user's in place of the embedded firmware, and
// the speed codes behind "Normal" and "High". It edits copies; the caller takes them back on Set.

#include "desktop/special_settings_view.h"
#include "update/special_settings.h"

#include <string>

namespace qr5820::desktop {

inline constexpr FileFilter kSrecFileFilter{"MOT File(*.srec)", "*.srec"};

class SpecialSettingsBehaviour {
public:
    explicit SpecialSettingsBehaviour(SpecialSettings values) : values_(std::move(values)) {}

    // When the face's dialog comes up; the view lives until the dialog ends.
    void OnInitDialog(SpecialSettingsView& view);
    // The check box was clicked (it has toggled itself).
    void OnToggleUserFile();
    void OnRefer();
    // A list's selection changed to the entry with this item data.
    void OnNormalSpeedSelected(int32_t code) { values_.normalSpeedCode = code; }
    void OnHighSpeedSelected(int32_t code) { values_.highSpeedCode = code; }
    // Set: false (after its box) while a file is to be used but none was chosen in this run.
    bool OnSet();

    const SpecialSettings& Values() const { return values_; }

private:
    void EnableFileControls(bool enabled);

    SpecialSettingsView* view_ = nullptr;
    SpecialSettings values_;
    // What the read-only path box shows: empty each time the dialog opens, then the file Refer chose.
    std::string pathText_;
};

}  // namespace qr5820::desktop
