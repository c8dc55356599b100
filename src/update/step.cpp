#include "update/step.h"

namespace qr5820 {

bool RunSteps(std::span<const StepFunction> table, Updater& updater, ResultCode& code, bool stopOnCancel) {
    bool result = false;
    for (StepFunction step : table) {
        result = step(updater, code);
        if (stopOnCancel && code == ResultCanceled) break;
        if (!result) break;
    }
    return result;
}

}  // namespace qr5820
