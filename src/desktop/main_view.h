#pragma once
// What the main dialog's behaviour asks of a face: the window's title and controls, the banner,
// message boxes, the progress bar, the wait for a worker, and the two other dialogs. A face draws;
// it decides nothing of what is shown when.

#include "desktop/dialog_controls.h"
#include "update/front_end.h"

#include <array>
#include <functional>
#include <string>
#include <vector>

namespace qr5820 {
class WorkerMailbox;
}

namespace qr5820::desktop {

class SpecialSettingsBehaviour;

inline constexpr int kBannerTextCount = 7;

// The kinds of a person's input that may be dropped unhandled; each face maps them to its own events.
enum class InputKind { Keyboard, Mouse };

using BannerTexts = std::array<std::string, kBannerTextCount>;

class MainView {
public:
    virtual ~MainView() = default;

    virtual void SetTitle(const std::string& title) = 0;
    virtual void SetText(MainControl control, const std::string& text) = 0;
    virtual void SetEnabled(MainControl control, bool enabled) = 0;
    virtual void SetVisible(MainControl control, bool visible) = 0;
    // The button that Return presses when the focus is not on a push button.
    virtual void SetDefaultButton(MainControl button) = 0;
    // Replaces a list's entries and selects entry `selected` (-1: none).
    virtual void FillList(MainControl list, const std::vector<ListEntry>& entries, int selected) = 0;
    // The window's own Close command: the title bar's button and the system menu's entry.
    virtual void SetCloseCommandEnabled(bool enabled) = 0;
    // The first control of the tab order that takes input, passing over buttons.
    virtual void FocusFirstControl() = 0;
    // While held, the keyboard focus rests on the window itself, on no control: a control that is disabled
    // does not hand it on (only read-only boxes would be left to take it, with a caret where nothing is to
    // be typed). Released, it goes back to the control that had it, when that one takes input again.
    virtual void HoldFocusOnWindow(bool hold) = 0;
    virtual void SetWaitCursor(bool waiting) = 0;

    // The banner is on the screen when ShowBanner returns; it closes itself after five seconds
    // of running events if HideBanner does not come first. A face without the picture shows none.
    virtual void ShowBanner(const BannerTexts& texts) = 0;
    virtual void HideBanner() = 0;

    // Modal, owned by the main window.
    virtual BoxAnswer ShowMessageBox(const std::string& text, const std::string& title, BoxIcon icon,
                                     BoxButtons buttons) = 0;
    virtual void SetProgressRange(int maximum) = 0;
    // A negative position empties the bar.
    virtual void SetProgressPosition(int position) = 0;
    // Handles the window's events, and each worker message of the mailbox as it arrives, until
    // finished() holds; the window paints and close requests reach OnCancel meanwhile.
    virtual void WaitForWorker(WorkerMailbox& mailbox, const std::function<bool()>& finished) = 0;
    // Drops the queued input of this kind.
    virtual void DiscardInput(InputKind kind) = 0;

    // Runs the Special Settings dialog modally on `settings`; true when it ended with Set.
    virtual bool RunSpecialSettings(SpecialSettingsBehaviour& settings) = 0;
    virtual void ShowAbout(const std::string& title, const std::string& productLine) = 0;
    // Ends the main dialog's modal run: the program ends.
    virtual void EndDialog() = 0;
};

}  // namespace qr5820::desktop
