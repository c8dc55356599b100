#pragma once
// Exit statuses of `qr5820 write`, documented in its --help and the README.

#include "update/write_operation.h"

#include <vector>

namespace qr5820 {

constexpr int kExitCompleted = 0;  // only after "Writing completed."
constexpr int kExitError = 1;      // every error message
constexpr int kExitUsage = 2;      // bad command line
constexpr int kExitCanceled = 3;   // canceled at a question or by an interrupt before the flash was touched

inline int ExitStatusFor(const WriteReport& report) {
    switch (report.outcome) {
        case WriteOutcome::Completed: return kExitCompleted;
        case WriteOutcome::Canceled: return kExitCanceled;
        case WriteOutcome::Failed:
        case WriteOutcome::Abandoned: break;
    }
    return kExitError;
}

// Several radios: 0 only when every one completed; 3 when every one that did not was canceled.
inline int CombinedExitStatus(const std::vector<int>& statuses) {
    bool allCompleted = true, allCanceled = true;
    for (int status : statuses) {
        allCompleted = allCompleted && status == kExitCompleted;
        allCanceled = allCanceled && (status == kExitCompleted || status == kExitCanceled);
    }
    return allCompleted ? kExitCompleted : allCanceled ? kExitCanceled : kExitError;
}

}  // namespace qr5820
