#pragma once
// The Write operation's front end in the desktop program: message boxes owned by the main dialog,
// the dialog's progress bar, control locking, and the wait for a worker as a local event loop.

#include "update/front_end.h"

#include <functional>

class QProgressBar;
class QWidget;

namespace qr5820::app {

class QtFrontEnd : public FrontEnd {
public:
    // setLocked(locked, designerMode) disables or enables the dialog's controls.
    QtFrontEnd(QWidget& owner, QProgressBar& progressBar, std::function<void(bool, bool)> setLocked);

    BoxAnswer ShowMessageBox(const std::string& text, const std::string& title, BoxIcon icon,
                             BoxButtons buttons) override;
    void SetProgressRange(int maximum) override;
    // A negative position empties the bar.
    void SetProgressPosition(int position) override;
    void LockControls(bool designerMode) override;
    void UnlockControls(bool designerMode) override;
    // Runs a local event loop, so the window stays painted, until finished() holds; each worker
    // message reaches this thread as a queued call while the worker waits for it to be handled.
    void WaitForWorker(WorkerMailbox& mailbox, const std::function<bool()>& finished) override;
    // Drops queued keyboard (0x100..0x108) or mouse (0x200..0x209) input; other events are handled.
    int DiscardMessages(int first, int last) override;

    // Between LockControls and UnlockControls: no close request may end the program.
    bool Operating() const { return operating_; }

private:
    QWidget& owner_;
    QProgressBar& progressBar_;
    std::function<void(bool, bool)> setLocked_;
    bool operating_ = false;
};

}  // namespace qr5820::app
