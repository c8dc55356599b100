#pragma once
// One entry of a step table: true to go on, false to stop. A step writes the code only on failure.

#include "protocol/result_code.h"

#include <span>

namespace qr5820 {

class Updater;

using StepFunction = bool (*)(Updater& updater, ResultCode& code);

// Whether a table stops at a step that canceled even when that step returned true.
enum class OnCancel { Stop, GoOn };

// Runs the table in order until a step returns false, or, with OnCancel::Stop, until the code is
// ResultCanceled; returns the result of the last step that ran.
[[nodiscard]] bool RunSteps(std::span<const StepFunction> table, Updater& updater, ResultCode& code,
                            OnCancel onCancel);

}  // namespace qr5820
