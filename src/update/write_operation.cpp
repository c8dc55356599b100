#include "update/write_operation.h"

#include "protocol/primitives.h"
#include "update/messages.h"
#include "update/prewrite_steps.h"
#include "update/updater.h"
#include "update/write_procedures.h"

namespace qr5820 {

WriteReport OnWrite(Updater& updater) {
    UpdaterState& state = updater.state;
    state.fastBootTransfer = 0;
    state.progressPosition = 0;
    updater.loaderConnected = false;
    updater.flashTouched = false;
    ResultCode code = ResultNone;

    updater.LockControls();
    bool result = RunSteps(kPreWriteSteps, updater, code, OnCancel::Stop);
    if (result) {
        const bool updateBoot = state.bootCheck == 1 && state.bootVersionMatches == 0;
        result = updateBoot ? WriteMainAndBoot(updater, code) : WriteMain(updater, code);
    }

    WriteOutcome outcome;
    if (code == ResultCanceled) {
        // The canceled step has said so already; the loader, when it answered, is told to end.
        ResultCode ignored = ResultNone;
        if (updater.loaderConnected) (void)StepSendEnd(updater, ignored);
        // The outcome is decided; a port that will not close changes nothing of it.
        (void)LinkClose(updater.link, nullptr);
        outcome = WriteOutcome::Canceled;
    } else if (code == ResultAbandoned) {
        (void)LinkClose(updater.link, nullptr);
        outcome = WriteOutcome::Abandoned;
    } else if (result) {
        (void)LinkClose(updater.link, nullptr);
        updater.ui.ShowMessageBox(kTextWritingCompleted, kTitleUpdater, BoxIcon::Information, BoxButtons::Ok);
        outcome = WriteOutcome::Completed;
    } else {
        if (code == ResultVerifyFailed) {
            // A best-effort recovery: the failure's message stands whatever it does.
            ResultCode ignored = ResultNone;
            (void)EraseSector11(updater, ignored);
        }
        (void)LinkClose(updater.link, nullptr);
        ShowResultMessage(updater.ui, code);
        outcome = WriteOutcome::Failed;
    }

    updater.ui.SetProgressPosition(-1);
    updater.UnlockControls();
    return {outcome, code};
}

}  // namespace qr5820
