// A build without the shared history's server (the Windows programs keep their history on the machine).
#include "history/history_sharing.h"

namespace qr5820 {

// An environment variable or config file meant for other benches is no reason to stop a write here.
bool ShareHistory(HistoryLog&, const std::string& option, std::function<void(const std::string&)>,
                  std::string& error) {
    if (option.empty()) return true;
    error = "this build of qr5820 does not share its history with a server";
    return false;
}

}  // namespace qr5820
