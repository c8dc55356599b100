/*
 * Each RecordingMainView call stores the value a test reads as the visible result and appends
 * exactly one line to log, so order rules can be checked by index. Message boxes are stored and
 * logged first, then whileBoxIsUp runs, and only then is the answer taken from the script. The
 * settings view records each file filter asked for, answers with fileChosen, and answers every box
 * with OK.
 */
#include "recording_views.h"

#include "desktop/special_settings_behaviour.h"
#include "update/worker_mailbox.h"

namespace qr5820::test {

using desktop::MainControl;

// Every MainControl enumerator has a case; "?" is reached only by a value outside them.
const char* Name(MainControl control) {
    switch (control) {
        case MainControl::SpecialSettings: return "SpecialSettings";
        case MainControl::PortList: return "PortList";
        case MainControl::SpeedList: return "SpeedList";
        case MainControl::Checksum: return "Checksum";
        case MainControl::Progress: return "Progress";
        case MainControl::Write: return "Write";
        case MainControl::Exit: return "Exit";
        case MainControl::BootVersion: return "BootVersion";
        case MainControl::BootChecksum: return "BootChecksum";
        case MainControl::BootVersionLabel: return "BootVersionLabel";
        case MainControl::BootChecksumLabel: return "BootChecksumLabel";
    }
    return "?";
}

// Answers are used front first, one per box; with the script empty every box gets OK, so tests
// that do not care about boxes need no answers.
BoxAnswer BoxScript::Next() {
    if (answers.empty()) return BoxAnswer::Ok;
    const BoxAnswer answer = answers.front();
    answers.pop_front();
    return answer;
}

std::vector<std::string> RecordingMainView::Logged(const std::string& prefix) const {
    std::vector<std::string> lines;
    for (const std::string& line : log)
        if (line.rfind(prefix, 0) == 0) lines.push_back(line);
    return lines;
}

bool RecordingMainView::Enabled(MainControl control) const {
    const auto found = enabled.find(control);
    // A control missing from the map counts as enabled, so a control the behaviour never touched
    // reads as on.
    return found == enabled.end() || found->second;
}

bool RecordingMainView::Visible(MainControl control) const {
    const auto found = visible.find(control);
    return found == visible.end() || found->second;
}

void RecordingMainView::SetTitle(const std::string& shown) {
    title = shown;
    log.push_back("title " + shown);
}

void RecordingMainView::SetText(MainControl control, const std::string& text) {
    texts[control] = text;
    log.push_back(std::string("text ") + Name(control) + " " + text);
}

void RecordingMainView::SetEnabled(MainControl control, bool on) {
    enabled[control] = on;
    log.push_back(std::string("enable ") + Name(control) + (on ? " 1" : " 0"));
}

void RecordingMainView::SetVisible(MainControl control, bool on) {
    visible[control] = on;
    log.push_back(std::string("visible ") + Name(control) + (on ? " 1" : " 0"));
}

void RecordingMainView::SetDefaultButton(MainControl button) {
    defaultButton = button;
    log.push_back(std::string("default ") + Name(button));
}

void RecordingMainView::FillList(MainControl list, const std::vector<desktop::ListEntry>& entries, int selected) {
    lists[list] = {entries, selected};
    log.push_back(std::string("list ") + Name(list));
}

void RecordingMainView::SetCloseCommandEnabled(bool on) {
    closeEnabled = on;
    log.push_back(on ? "close 1" : "close 0");
}

void RecordingMainView::FocusFirstControl() { log.push_back("focus"); }

void RecordingMainView::HoldFocusOnWindow(bool hold) { log.push_back(hold ? "focus held" : "focus released"); }

void RecordingMainView::SetWaitCursor(bool waiting) { log.push_back(waiting ? "cursor wait" : "cursor arrow"); }

void RecordingMainView::ShowBanner(const desktop::BannerTexts& texts) {
    std::string line = "banner shown";
    for (const std::string& text : texts) line += "|" + text;
    log.push_back(line);
}

void RecordingMainView::HideBanner() { log.push_back("banner hidden"); }

BoxAnswer RecordingMainView::ShowMessageBox(const std::string& text, const std::string& boxTitle, BoxIcon icon,
                                            BoxButtons buttons) {
    // The box is in boxes and log before whileBoxIsUp runs, so a call made from the callback, such
    // as a second OnCancel, already sees this box. The answer is taken only after the callback
    // returns.
    boxes.push_back({text, boxTitle, icon, buttons});
    log.push_back("box " + text);
    if (whileBoxIsUp) whileBoxIsUp(boxes.back());
    return script.Next();
}

void RecordingMainView::SetProgressRange(int maximum) { log.push_back("range " + std::to_string(maximum)); }

// Only negative positions are logged; "bar emptied" marks the reset a Write's end is checked
// against.
void RecordingMainView::SetProgressPosition(int position) {
    // Positions come by the thousand during a Write; only an emptied bar is worth a line.
    if (position < 0) log.push_back("bar emptied");
}

// Runs the mailbox on the calling thread until finished() holds. finished is checked first, so a
// worker that is already done causes no wait.
void RecordingMainView::WaitForWorker(WorkerMailbox& mailbox, const std::function<bool()>& finished) {
    while (!finished()) mailbox.WaitAndProcess();
}

void RecordingMainView::DiscardInput(desktop::InputKind kind) {
    log.push_back(kind == desktop::InputKind::Keyboard ? "discard keyboard" : "discard mouse");
}

bool RecordingMainView::RunSpecialSettings(desktop::SpecialSettingsBehaviour& settings) {
    log.push_back("special settings");
    // Each run gets a fresh settings view. With no settingsRun the dialog ends as if cancelled and
    // returns false.
    RecordingSettingsView settingsView;
    settings.OnInitDialog(settingsView);
    return settingsRun ? settingsRun(settings, settingsView) : false;
}

void RecordingMainView::ShowAbout(const std::string& aboutTitle, const std::string& productLine) {
    log.push_back("about " + aboutTitle + "|" + productLine);
}

void RecordingMainView::EndDialog() {
    ended = true;
    log.push_back("end");
}

std::optional<std::string> RecordingSettingsView::AskForFileName(const desktop::FileFilter& filter) {
    filtersAsked.push_back(std::string(filter.caption) + "|" + filter.pattern);
    return fileChosen;
}

// Never consults a script: every box in the settings dialog is answered with OK.
BoxAnswer RecordingSettingsView::ShowMessageBox(const std::string& text, const std::string& title, BoxIcon icon,
                                                BoxButtons buttons) {
    boxes.push_back({text, title, icon, buttons});
    return BoxAnswer::Ok;
}

}  // namespace qr5820::test
