#pragma once
// The Write operation's front end for either face: boxes, the bar and the wait go to the view;
// locking follows the main dialog's lock list.

#include "update/front_end.h"

namespace qr5820::desktop {

class MainDialogBehaviour;
class MainView;

class DialogFrontEnd : public FrontEnd {
public:
    DialogFrontEnd(MainView& view, MainDialogBehaviour& dialog) : view_(view), dialog_(dialog) {}

    BoxAnswer ShowMessageBox(const std::string& text, const std::string& title, BoxIcon icon,
                             BoxButtons buttons) override;
    void SetProgressRange(int maximum) override;
    void SetProgressPosition(int position) override;
    void LockControls(bool designerMode) override;
    void UnlockControls(bool designerMode) override;
    void WaitForWorker(WorkerMailbox& mailbox, const std::function<bool()>& finished) override;
    int DiscardMessages(int first, int last) override;

private:
    MainView& view_;
    MainDialogBehaviour& dialog_;
};

}  // namespace qr5820::desktop
