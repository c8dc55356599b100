#include "cli/common/other_users_check.h"

#include "cli/common/port_arguments.h"
#include "update/port_sharing.h"

#include <unistd.h>

namespace qr5820 {

std::string OtherUsersCheck::RefusalDetail(const std::string& action) const {
    std::string ports;
    for (const std::string& path : paths) ports += (ports.empty() ? "" : ", ") + path;
    return action + ": programs of other users could not be checked for " + ports +
           " and nobody at a terminal can say go; run as root, or give " + kUncheckedHoldersOkOption +
           " once no other program uses the port.";
}

OtherUsersCheck CheckOtherUsers(PortTable& table, const std::vector<std::string>& ports) {
    OtherUsersCheck check;
    // A port this user may not open (or that is not there) fails at its open with that cause, the true one.
    for (const std::string& port : ports)
        if (std::string path = PortArgumentPath(table, port); !path.empty() && access(path.c_str(), R_OK | W_OK) == 0)
            check.paths.push_back(path);
    if (check.paths.empty()) return check;
    // Whose files may be read is the same for every port; a path that is no terminal needs no search.
    for (const std::string& path : check.paths) {
        const HolderSearch search = SearchPortHolders(path);
        if (!search.Complete()) {
            check.text = UncheckedHoldersText(check.paths, search);
            break;
        }
    }
    return check;
}

CLI::Option* AddUncheckedHoldersOkOption(CLI::App& command, bool& ok) {
    return command.add_flag(kUncheckedHoldersOkOption, ok,
                            "Go on when programs of other users could not be checked for holding the port "
                            "(only root may see their open files); without it a terminal asks, and without a "
                            "terminal the port is left alone");
}

}  // namespace qr5820
