#pragma once
// Who else may be using a port, in plain words: the programs seen holding it, and before a port is used the
// processes of other users that could not be checked, with the programs known to take serial ports that run
// now and how to keep each off the port. A program that shares the line with a write reads the radio's
// answers and sends bytes of its own.

#include "platform/port_status.h"

#include <string>
#include <vector>

namespace qr5820 {

// "in use by another program (pid 4242: minicom)".
std::string InUseText(const std::vector<PortHolder>& holders);

inline constexpr const char* kTitleUncheckedHolders = "Other users' programs not checked";

// The notice for the ports (device paths), from the search of the first: what was not checked, which known
// programs run, how to stop them for these ports. Empty when every process was checked.
std::string UncheckedHoldersText(const std::vector<std::string>& paths, const HolderSearch& search);

// How to keep a program known to take serial ports off the device; empty for any other command name.
std::string HowToStop(const std::string& command, const std::string& path);

}  // namespace qr5820
