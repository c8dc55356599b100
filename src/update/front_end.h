#pragma once
// What the Write operation needs from whoever shows it: message boxes, the progress bar,
// control locking, and event handling while a worker runs.

#include <functional>
#include <string>

namespace qr5820 {

class WorkerMailbox;

enum class BoxIcon { None, Information, Warning, Error, Question };
enum class BoxButtons { Ok, OkCancel };
enum class BoxAnswer { Ok, Cancel };

class FrontEnd {
public:
    virtual ~FrontEnd() = default;

    // Modal; returns once the person has answered.
    virtual BoxAnswer ShowMessageBox(const std::string& text, const std::string& title, BoxIcon icon,
                                     BoxButtons buttons) = 0;

    // Called on the front end's own thread only.
    virtual void SetProgressRange(int maximum) = 0;
    virtual void SetProgressPosition(int position) = 0;

    virtual void LockControls(bool designerMode) = 0;
    virtual void UnlockControls(bool designerMode) = 0;

    // Blocks without spinning until `finished` holds, handling each worker message of the mailbox
    // (and the front end's own events) as it arrives. The default suits a front end without events.
    virtual void WaitForWorker(WorkerMailbox& mailbox, const std::function<bool()>& finished);
};

}  // namespace qr5820
