#pragma once
// Exit statuses of `qr5820 write`, documented in its --help and the README.

#include "update/write_operation.h"

namespace qr5820 {

constexpr int kExitCompleted = 0;  // only after "Writing completed."
constexpr int kExitError = 1;      // every error message
constexpr int kExitUsage = 2;      // bad command line
constexpr int kExitCanceled = 3;   // the user canceled at a question

inline int ExitStatusFor(const WriteReport& report) {
    switch (report.outcome) {
        case WriteOutcome::Completed: return kExitCompleted;
        case WriteOutcome::Canceled: return kExitCanceled;
        case WriteOutcome::Failed: break;
    }
    return kExitError;
}

}  // namespace qr5820
