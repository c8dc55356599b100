#include "desktop/main_dialog_behaviour.h"

#include "desktop/desktop_texts.h"
#include "desktop/main_view.h"
#include "desktop/shown_text.h"
#include "desktop/special_settings_behaviour.h"
#include "history/history_store.h"
#include "update/image_state.h"
#include "update/port_sharing.h"
#include "update/special_settings.h"
#include "update/write_operation.h"

#include <cstdio>

namespace qr5820::desktop {
namespace {

// Counts a modal window of the main window for as long as it is open.
class ModalWindow {
public:
    explicit ModalWindow(int& open) : open_(++open) {}
    ~ModalWindow() { --open_; }
    ModalWindow(const ModalWindow&) = delete;
    ModalWindow& operator=(const ModalWindow&) = delete;

private:
    int& open_;
};

}  // namespace

MainDialogBehaviour::MainDialogBehaviour(MainView& view, LoaderLink& link, FirmwareImage& image,
                                         std::span<const uint8_t> embeddedFirmware,
                                         std::vector<std::string> arguments)
    : view_(view),
      link_(link),
      image_(image),
      embeddedFirmware_(embeddedFirmware),
      arguments_(std::move(arguments)),
      frontEnd_(
          view,
          [this](bool locked, bool designerMode) {
              if (locked) LockControls(designerMode);
              else UnlockControls(designerMode);
          },
          [this](const std::string& text, const std::string& title, BoxIcon icon, BoxButtons buttons) {
              return ShowBox(text, title, icon, buttons);
          }),
      recordedUi_(frontEnd_, nullptr),
      updater_(state_, link, recordedUi_),
      history_(DefaultHistoryPath()) {
    // A face's controls start enabled; the start-up decides from there.
    enabled_.fill(true);
}

BoxAnswer MainDialogBehaviour::ShowBox(const std::string& text, const std::string& title, BoxIcon icon,
                                       BoxButtons buttons) {
    const ModalWindow open(modalWindows_);
    return view_.ShowMessageBox(text, title, icon, buttons);
}

void MainDialogBehaviour::Enable(MainControl control, bool enabled) {
    enabled_[static_cast<int>(control)] = enabled;
    view_.SetEnabled(control, enabled);
}

void MainDialogBehaviour::LockControls(bool designerMode) {
    operating_ = true;
    // Before the focused control goes off, so that the focus does not move on to a read-only box.
    view_.HoldFocusOnWindow(true);
    for (MainControl control : {MainControl::Write, MainControl::Exit, MainControl::PortList, MainControl::SpeedList})
        Enable(control, false);
    if (designerMode) Enable(MainControl::SpecialSettings, false);
    view_.SetCloseCommandEnabled(false);
}

void MainDialogBehaviour::UnlockControls(bool designerMode) {
    // Whether the firmware was valid or a port was found no longer matters here.
    for (MainControl control : {MainControl::Write, MainControl::Exit, MainControl::PortList, MainControl::SpeedList})
        Enable(control, true);
    if (designerMode) Enable(MainControl::SpecialSettings, true);
    view_.SetCloseCommandEnabled(true);
    view_.HoldFocusOnWindow(false);
    operating_ = false;
}

void MainDialogBehaviour::OnWrite() {
    // A face may still deliver a click queued before the lock.
    if (operating_ || !IsEnabled(MainControl::Write)) return;
    // The dialog asks nothing before a Write, so the error output names what the dialog cannot: programs of
    // other users that may hold the port unseen, and a holder that made the port refuse to open.
    const std::string path = link_.DevicePath();
    const HolderSearch sharing = SearchPortHolders(path);
    if (const std::string notice = UncheckedHoldersText({path}, sharing); !notice.empty())
        std::fprintf(stderr, "%s\n%s\n", kTitleUncheckedHolders, notice.c_str());
    RecordedWrite record(history_, updater_, recordedUi_, embeddedFirmware_);
    const WriteReport report = qr5820::OnWrite(updater_);
    record.Finish(report);
    if (report.code == ResultPortOpenFailed && !sharing.holders.empty())
        std::fprintf(stderr, "Cannot open %s: %s\n", path.c_str(), InUseText(sharing.holders).c_str());
}

void MainDialogBehaviour::OnPortSelected(int portNumber) { link_.SetPortNumber(portNumber); }

void MainDialogBehaviour::OnSpeedSelected(int speedChoice) { state_.speedChoice = speedChoice; }

void MainDialogBehaviour::OnSpecialSettings() {
    if (state_.designerMode != 1 || operating_) return;
    SpecialSettingsBehaviour settings(
        SpecialSettings{state_.normalSpeedCode, state_.highSpeedCode, state_.useUserFile, state_.userFilePath});
    bool set = false;
    {
        const ModalWindow open(modalWindows_);
        set = view_.RunSpecialSettings(settings);
    }
    if (!set) return;

    const SpecialSettings& chosen = settings.Values();
    // While a file of the user's is read, nothing may start a Write or leave.
    if (chosen.useUserFile != 0) {
        Enable(MainControl::Write, false);
        Enable(MainControl::Exit, false);
    }
    const SpecialSettingsResult result = ApplySpecialSettings(updater_, image_, chosen);
    if (!result.reloaded) return;
    view_.SetTitle(Latin1ToUtf8(result.title));
    // The boot displays keep what the start-up showed: only the main checksum follows the file.
    if (!result.checksumText.empty()) view_.SetText(MainControl::Checksum, result.checksumText);
    Enable(MainControl::Write, result.valid);
    Enable(MainControl::Exit, true);
}

void MainDialogBehaviour::OnAbout() {
    if (operating_ || ModalWindowOpen()) return;
    const ModalWindow open(modalWindows_);
    view_.ShowAbout(TitleWithVersion(kAboutReleaseCode), kAboutProductLine);
}

void MainDialogBehaviour::OnCancel() {
    // Exit is disabled while the dialog starts or a Write runs: then nothing closes the window. While a
    // box or dialog is open, it is the one to answer; a close request sent meanwhile asks nothing more.
    if (operating_ || ModalWindowOpen() || !IsEnabled(MainControl::Exit)) return;
    if (ShowBox(kTextExitQuestion, kTitleConfirmation, BoxIcon::Question, BoxButtons::OkCancel) == BoxAnswer::Ok)
        view_.EndDialog();
}

}  // namespace qr5820::desktop
