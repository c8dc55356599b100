/*
 * Passes each front-end call on. Boxes go through the showBox callback, while the bar and the wait
 * go straight to the view. Both locking calls go through the one setLocked callback, with true or
 * false, so that the keeper of the lock lists decides what each one disables.
 */
#include "desktop/dialog_front_end.h"

#include "desktop/main_view.h"

namespace qr5820::desktop {

BoxAnswer DialogFrontEnd::ShowMessageBox(const std::string& text, const std::string& title, BoxIcon icon,
                                         BoxButtons buttons) {
    return showBox_(text, title, icon, buttons);
}

void DialogFrontEnd::SetProgressRange(int maximum) { view_.SetProgressRange(maximum); }

void DialogFrontEnd::SetProgressPosition(int position) { view_.SetProgressPosition(position); }

void DialogFrontEnd::LockControls(bool designerMode) { setLocked_(true, designerMode); }

void DialogFrontEnd::UnlockControls(bool designerMode) { setLocked_(false, designerMode); }

void DialogFrontEnd::WaitForWorker(WorkerMailbox& mailbox, const std::function<bool()>& finished) {
    view_.WaitForWorker(mailbox, finished);
}

}  // namespace qr5820::desktop
