#pragma once
// Before `write` or `info` opens its ports: processes of other users that this user may not look into could
// hold one of them unseen. A person at a terminal decides; a script is refused unless it says go with
// --unchecked-holders-ok (--yes answers the radio's questions, not this).

#include "platform/port_table.h"

#include <CLI/CLI.hpp>

#include <string>
#include <vector>

namespace qr5820 {

inline constexpr const char* kUncheckedHoldersOkOption = "--unchecked-holders-ok";

struct OtherUsersCheck {
    std::string text;  // the notice (kTitleUncheckedHolders is its title); empty when every process was checked
    std::vector<std::string> paths;

    bool Complete() const { return text.empty(); }
    // The detail line when the check refuses to go on: `action` says what was not done ("Not written").
    std::string RefusalDetail(const std::string& action) const;
};

// The ports as given (paths or numbers of the table); ports outside the table, and those this user may not
// open, are left to the open, which names why.
OtherUsersCheck CheckOtherUsers(PortTable& table, const std::vector<std::string>& ports);

CLI::Option* AddUncheckedHoldersOkOption(CLI::App& command, bool& ok);

}  // namespace qr5820
