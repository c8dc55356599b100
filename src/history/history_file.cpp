/*
 * Picks where the history file lives and turns a HistoryProblem into the sentence shown to the
 * person. A non-empty QR5820_HISTORY environment variable wins; otherwise the file is
 * history.sqlite among the user's data files.
 */
#include "history/history_store.h"

#include "platform/private_files.h"

#include <cstdlib>

namespace qr5820 {

std::string DefaultHistoryPath() {
    // An empty value counts as unset, so a QR5820_HISTORY set to nothing falls back to the default
    // path.
    if (const char* chosen = std::getenv("QR5820_HISTORY"); chosen && *chosen) return chosen;
    return UserDataFile("history.sqlite");
}

std::string HistoryProblemText(const HistoryProblem& problem) {
    const std::string file = "the history file " + problem.file;
    switch (problem.error) {
        case HistoryError::None:
            return "";
        case HistoryError::CannotCreate:
            return "cannot create " + file + ": " + problem.cause;
        case HistoryError::CannotOpen:
            return "cannot open " + file + ": " + problem.cause;
        case HistoryError::NotAHistory:
            return "cannot use " + file + ": it is not a qr5820 history or it is damaged (" + problem.cause +
                   "); it was left as it is";
        case HistoryError::Newer:
            return "cannot open " + file + ": it was written by a newer version of qr5820 (" + problem.cause +
                   "); it was left as it is";
        case HistoryError::Locked:
            return "cannot use " + file + ": another program holds it locked (" + problem.cause + ")";
        case HistoryError::WriteFailed:
            return "cannot write to " + file + ": " + problem.cause;
        case HistoryError::UnknownRecord:
            return file + " holds no record " + problem.cause;
    }
    // Reached only for a value outside the listed enumerators, such as a cast integer; it gives
    // empty text, the same as None.
    return "";
}

}  // namespace qr5820
