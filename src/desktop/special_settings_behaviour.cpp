#include "desktop/special_settings_behaviour.h"

#include "desktop/desktop_texts.h"
#include "protocol/speed_codes.h"

#include <string>
#include <vector>

namespace qr5820::desktop {

void SpecialSettingsBehaviour::OnInitDialog(SpecialSettingsView& view) {
    view_ = &view;
    view.SetTitle(kSpecialSettingsTitle);
    view.SetDefaultButton(SettingsControl::Set);
    EnableFileControls(values_.useUserFile != 0);
    view.SetChecked(SettingsControl::UseUserFile, values_.useUserFile != 0);
    // The path box starts empty every time, whatever path the settings hold.
    pathText_.clear();
    view.SetText(SettingsControl::Path, pathText_);

    // Both lists offer every speed code, slowest first, shown as its line speed.
    std::vector<ListEntry> entries;
    int normal = -1, high = -1;
    for (const SpeedCodeRow& row : kSpeedCodes) {
        // A code outside the table leaves its list without a selection.
        if (row.code == values_.normalSpeedCode) normal = static_cast<int>(entries.size());
        if (row.code == values_.highSpeedCode) high = static_cast<int>(entries.size());
        entries.push_back({std::to_string(row.baud), row.code, {}});
    }
    view.FillList(SettingsControl::NormalSpeedList, entries, normal);
    view.FillList(SettingsControl::HighSpeedList, entries, high);
}

void SpecialSettingsBehaviour::EnableFileControls(bool enabled) {
    view_->SetEnabled(SettingsControl::Refer, enabled);
    view_->SetEnabled(SettingsControl::Path, enabled);
}

void SpecialSettingsBehaviour::OnToggleUserFile() {
    // The setting leads; the check box has toggled itself on the same click.
    values_.useUserFile = 1 - values_.useUserFile;
    EnableFileControls(values_.useUserFile == 1);
}

void SpecialSettingsBehaviour::OnRefer() {
    const std::optional<std::string> chosen = view_->AskForFileName(kSrecFileFilter);
    if (!chosen) return;
    values_.userFilePath = *chosen;
    pathText_ = *chosen;
    view_->SetText(SettingsControl::Path, pathText_);
}

bool SpecialSettingsBehaviour::OnSet() {
    if (values_.useUserFile == 1 && pathText_.empty()) {
        view_->ShowMessageBox(kTextMustInputFileName, kTitleInputError, BoxIcon::Error, BoxButtons::Ok);
        return false;
    }
    return true;
}

}  // namespace qr5820::desktop
