#pragma once
// Everything one Write operation works on: the state record, the one link, and the front end.
// The steps receive it in place of a dialog window.

#include "protocol/loader_link.h"
#include "update/front_end.h"
#include "update/updater_state.h"
#include "update/worker_mailbox.h"

namespace qr5820 {

class Updater {
public:
    Updater(UpdaterState& state, LoaderLink& link, FrontEnd& ui);

    void LockControls() { ui.LockControls(state.designerMode == 1); }
    void UnlockControls() { ui.UnlockControls(state.designerMode == 1); }
    // A worker has finished, with or without success.
    void OnWorkerDone() { state.workerDone = 1; }

    UpdaterState& state;
    LoaderLink& link;
    FrontEnd& ui;
    // Carries the workers' progress and completion to the front end's thread.
    WorkerMailbox mailbox;
};

}  // namespace qr5820
