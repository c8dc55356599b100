#pragma once
// Everything one Write operation works on: the state record, the one link, and the front end.
// The steps receive it in place of a dialog window.

#include "protocol/loader_link.h"
#include "update/front_end.h"
#include "update/updater_state.h"
#include "update/worker_mailbox.h"
#include "update/write_observer.h"

namespace qr5820 {

class Updater {
public:
    Updater(UpdaterState& state, LoaderLink& link, FrontEnd& ui);

    void LockControls() { ui.LockControls(state.designerMode == 1); }
    void UnlockControls() { ui.UnlockControls(state.designerMode == 1); }
    // A worker has finished, with or without success.
    void OnWorkerDone() { state.workerDone = 1; }

    // The observer's answers, or "go on" without one.
    bool StopRequested() { return observer && observer->StopRequested(); }
    void NoteStep(const std::string& name) {
        if (observer) observer->OnStep(name);
    }
    // Called right before the first erase; false: the Write is canceled instead.
    bool BeginFlashWrite() {
        flashTouched = !observer || observer->MayTouchFlash();
        return flashTouched;
    }

    UpdaterState& state;
    LoaderLink& link;
    FrontEnd& ui;
    // Carries the workers' progress and completion to the front end's thread.
    WorkerMailbox mailbox;
    // Optional; set by a front end before OnWrite.
    WriteObserver* observer = nullptr;
    // Flags of one Write beside the state record: the loader answered; an erase command has gone out.
    bool loaderConnected = false;
    bool flashTouched = false;
};

}  // namespace qr5820
