#pragma once
// One entry of a step table: true to go on, false to stop. A step writes the code only on failure.

#include "protocol/result_code.h"

#include <span>

namespace qr5820 {

class Updater;

using StepFunction = bool (*)(Updater& updater, ResultCode& code);

// Runs the table in order until a step returns false, or, when stopOnCancel, until the code is
// ResultCanceled; returns the result of the last step that ran.
bool RunSteps(std::span<const StepFunction> table, Updater& updater, ResultCode& code, bool stopOnCancel);

}  // namespace qr5820
