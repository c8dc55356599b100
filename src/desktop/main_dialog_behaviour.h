#pragma once
// The main dialog's rules, whichever toolkit draws it: the start-up in its fixed order (defaults,
// the words "set" and "boot", the embedded image, the title, the banner during the port probe, the
// enable and visibility rules, the speed list), the handlers of its controls, the Special Settings
// round trip, the exit rules and the lock lists of a Write, and each Write's record in the history. It owns
// the updater state; the link and the image belong to main.

#include "desktop/dialog_controls.h"
#include "desktop/dialog_front_end.h"
#include "desktop/write_history.h"
#include "history/recording_front_end.h"
#include "image/firmware_image.h"
#include "protocol/loader_link.h"
#include "update/updater.h"
#include "update/updater_state.h"

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace qr5820::desktop {

class MainView;

class MainDialogBehaviour {
public:
    // arguments: the whole command line, the program first, as the process received it.
    MainDialogBehaviour(MainView& view, LoaderLink& link, FirmwareImage& image,
                        std::span<const uint8_t> embeddedFirmware, std::vector<std::string> arguments);

    // The start-up sequence; runs before the window is first shown.
    void OnInitDialog();

    // The person's actions, as the face's controls report them.
    void OnWrite();
    // The selected entry's item data.
    void OnPortSelected(int portNumber);
    void OnSpeedSelected(int speedChoice);
    void OnSpecialSettings();
    void OnAbout();
    // Every way of closing the window: the Exit button, Escape, the Close box and command.
    void OnCancel();

    // Between LockControls and UnlockControls: no close request may end the program.
    bool Operating() const { return operating_; }
    // A box or dialog of the main window is open: it alone is answered, no close request asks again.
    bool ModalWindowOpen() const { return modalWindows_ > 0; }
    // A log-off or shut-down may go ahead only while no Write runs.
    bool MaySessionEnd() const { return !operating_; }
    bool IsEnabled(MainControl control) const { return enabled_[static_cast<int>(control)]; }
    const UpdaterState& State() const { return state_; }

private:
    // The lock lists of a Write, called through the front end.
    void LockControls(bool designerMode);
    void UnlockControls(bool designerMode);
    void ParseCommandLine();
    // Prepares the embedded image; false (after its message) when it is not valid for the model.
    bool PrepareStartupImage();
    void FillPortList();
    void FillSpeedList();
    void ShowBootDisplays(const std::string& bootChecksumText);
    void Enable(MainControl control, bool enabled);
    // Every box of the main window goes through here, so that the count of open modal windows holds.
    BoxAnswer ShowBox(const std::string& text, const std::string& title, BoxIcon icon, BoxButtons buttons);

    MainView& view_;
    LoaderLink& link_;
    FirmwareImage& image_;
    std::span<const uint8_t> embeddedFirmware_;
    std::vector<std::string> arguments_;

    UpdaterState state_;
    DialogFrontEnd frontEnd_;
    RecordingFrontEnd recordedUi_;  // the boxes of a Write reach its record too
    Updater updater_;
    WriteHistory history_;
    // What the view was last told, so that the rules can read it back.
    std::array<bool, kMainControlCount> enabled_;
    int comPort_ = 0;
    bool portFound_ = false;
    bool operating_ = false;
    int modalWindows_ = 0;
};

}  // namespace qr5820::desktop
