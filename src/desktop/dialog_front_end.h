#pragma once
// The Write operation's front end for either face: boxes, the bar and the wait go to the view;
// locking goes to whoever keeps the lock lists (the main dialog's behaviour).

#include "update/front_end.h"

#include <functional>
#include <string>
#include <utility>

namespace qr5820::desktop {

class MainView;

class DialogFrontEnd : public FrontEnd {
public:
    using ShowBox = std::function<BoxAnswer(const std::string&, const std::string&, BoxIcon, BoxButtons)>;

    // setLocked(locked, designerMode) locks or unlocks the controls; showBox shows a box on the view.
    DialogFrontEnd(MainView& view, std::function<void(bool, bool)> setLocked, ShowBox showBox)
        : view_(view), setLocked_(std::move(setLocked)), showBox_(std::move(showBox)) {}

    BoxAnswer ShowMessageBox(const std::string& text, const std::string& title, BoxIcon icon,
                             BoxButtons buttons) override;
    void SetProgressRange(int maximum) override;
    void SetProgressPosition(int position) override;
    void LockControls(bool designerMode) override;
    void UnlockControls(bool designerMode) override;
    void WaitForWorker(WorkerMailbox& mailbox, const std::function<bool()>& finished) override;

private:
    MainView& view_;
    std::function<void(bool, bool)> setLocked_;
    ShowBox showBox_;
};

}  // namespace qr5820::desktop
