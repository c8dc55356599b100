#include "update/step.h"

#include "update/step_names.h"
#include "update/updater.h"

namespace qr5820 {

bool RunSteps(std::span<const StepFunction> table, Updater& updater, ResultCode& code, OnCancel onCancel) {
    bool result = false;
    for (StepFunction step : table) {
        // Until the flash is touched a stop request cancels; afterwards only the erases and transfers heed it.
        if (!updater.flashTouched && updater.StopRequested()) {
            code = ResultCanceled;
            return false;
        }
        if (const char* name = StepName(step)) updater.NoteStep(name);
        result = step(updater, code);
        if (onCancel == OnCancel::Stop && code == ResultCanceled) break;
        if (!result) break;
    }
    return result;
}

}  // namespace qr5820
