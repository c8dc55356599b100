#pragma once
// Views that record what the desktop behaviour asks of a face: one ordered log of calls for the
// rules about order, and the state a person would see for the rules about results. Boxes are
// answered from a script.

#include "desktop/main_view.h"
#include "desktop/special_settings_view.h"

#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace qr5820::test {

struct ShownBox {
    std::string text;
    std::string title;
    BoxIcon icon;
    BoxButtons buttons;
};

struct ShownList {
    std::vector<desktop::ListEntry> entries;
    int selected = -1;
};

// Answers for boxes, in order; OK once they run out.
struct BoxScript {
    BoxAnswer Next();
    std::deque<BoxAnswer> answers;
};

// A Special Settings dialog without a toolkit: the behaviour's calls, and what Refer's file dialog
// answers (nothing: the person cancels it).
class RecordingSettingsView : public desktop::SpecialSettingsView {
public:
    void SetTitle(const std::string& shown) override { title = shown; }
    void SetDefaultButton(desktop::SettingsControl button) override { defaultButton = button; }
    void SetEnabled(desktop::SettingsControl control, bool enabled) override { this->enabled[control] = enabled; }
    void SetChecked(desktop::SettingsControl control, bool checked) override { this->checked[control] = checked; }
    void SetText(desktop::SettingsControl control, const std::string& text) override { texts[control] = text; }
    void FillList(desktop::SettingsControl list, const std::vector<desktop::ListEntry>& entries,
                  int selected) override {
        lists[list] = {entries, selected};
    }
    std::optional<std::string> AskForFileName(const desktop::FileFilter& filter) override;
    BoxAnswer ShowMessageBox(const std::string& text, const std::string& title, BoxIcon icon,
                             BoxButtons buttons) override;

    std::string title;
    std::optional<desktop::SettingsControl> defaultButton;
    std::map<desktop::SettingsControl, bool> enabled;
    std::map<desktop::SettingsControl, bool> checked;
    std::map<desktop::SettingsControl, std::string> texts;
    std::map<desktop::SettingsControl, ShownList> lists;
    std::vector<ShownBox> boxes;
    std::optional<std::string> fileChosen;
    std::vector<std::string> filtersAsked;  // "caption|pattern"
};

class RecordingMainView : public desktop::MainView {
public:
    void SetTitle(const std::string& title) override;
    void SetText(desktop::MainControl control, const std::string& text) override;
    void SetEnabled(desktop::MainControl control, bool enabled) override;
    void SetVisible(desktop::MainControl control, bool visible) override;
    void SetDefaultButton(desktop::MainControl button) override;
    void FillList(desktop::MainControl list, const std::vector<desktop::ListEntry>& entries, int selected) override;
    void SetCloseCommandEnabled(bool enabled) override;
    void FocusFirstControl() override;
    void HoldFocusOnWindow(bool hold) override;
    void SetWaitCursor(bool waiting) override;
    void ShowBanner(const desktop::BannerTexts& texts) override;
    void HideBanner() override;
    BoxAnswer ShowMessageBox(const std::string& text, const std::string& title, BoxIcon icon,
                             BoxButtons buttons) override;
    void SetProgressRange(int maximum) override;
    void SetProgressPosition(int position) override;
    void WaitForWorker(WorkerMailbox& mailbox, const std::function<bool()>& finished) override;
    void DiscardInput(desktop::InputKind kind) override;
    bool RunSpecialSettings(desktop::SpecialSettingsBehaviour& settings) override;
    void ShowAbout(const std::string& title, const std::string& productLine) override;
    void EndDialog() override;

    // The log, one line per call, e.g. "enable Write 0", "box Confirmation", "banner shown".
    std::vector<std::string> log;
    // The log's lines that begin with `prefix`.
    std::vector<std::string> Logged(const std::string& prefix) const;

    std::string title;
    std::map<desktop::MainControl, std::string> texts;
    std::map<desktop::MainControl, bool> enabled;  // a control not mentioned is enabled
    std::map<desktop::MainControl, bool> visible;  // a control not mentioned is visible
    std::optional<desktop::MainControl> defaultButton;
    std::map<desktop::MainControl, ShownList> lists;
    std::vector<ShownBox> boxes;
    BoxScript script;
    // Runs while each box is up, before it is answered: a person's action meanwhile.
    std::function<void(const ShownBox&)> whileBoxIsUp;
    bool closeEnabled = true;
    bool ended = false;
    // What the person does in the Special Settings dialog, which comes up on `settingsView` as a
    // face's would; true: it ended with Set.
    std::function<bool(desktop::SpecialSettingsBehaviour&, RecordingSettingsView&)> settingsRun;

    bool Enabled(desktop::MainControl control) const;
    bool Visible(desktop::MainControl control) const;
};

const char* Name(desktop::MainControl control);

}  // namespace qr5820::test
