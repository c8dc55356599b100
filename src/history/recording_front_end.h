#pragma once
// A front end's boxes, told to the attempt's record as well: the closing message as it was shown and the
// question a person answered Cancel. Everything else passes through to the front end unchanged.

#include "history/attempt_recorder.h"
#include "update/front_end.h"

namespace qr5820 {

class RecordingFrontEnd : public FrontEnd {
public:
    // recorder may be null: then this is the front end alone.
    RecordingFrontEnd(FrontEnd& shown, AttemptRecorder* recorder) : shown_(shown), recorder_(recorder) {}

    // A front end that outlives its attempts (the desktop dialog's) is told each one's record; null: none.
    void SetRecorder(AttemptRecorder* recorder) { recorder_ = recorder; }

    BoxAnswer ShowMessageBox(const std::string& text, const std::string& title, BoxIcon icon,
                             BoxButtons buttons) override {
        const BoxAnswer answer = shown_.ShowMessageBox(text, title, icon, buttons);
        if (recorder_) recorder_->OnBox(text, buttons, answer);
        return answer;
    }
    void SetProgressRange(int maximum) override { shown_.SetProgressRange(maximum); }
    void SetProgressPosition(int position) override { shown_.SetProgressPosition(position); }
    void LockControls(bool designerMode) override { shown_.LockControls(designerMode); }
    void UnlockControls(bool designerMode) override { shown_.UnlockControls(designerMode); }
    void WaitForWorker(WorkerMailbox& mailbox, const std::function<bool()>& finished) override {
        shown_.WaitForWorker(mailbox, finished);
    }

private:
    FrontEnd& shown_;
    AttemptRecorder* recorder_;
};

}  // namespace qr5820
