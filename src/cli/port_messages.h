#pragma once
// The words under "The COM port cannot be opened.": why the device could not be opened.

#include "platform/port_status.h"

#include <string>
#include <vector>

namespace qr5820 {

// "in use by another program (pid 4242: minicom)".
std::string InUseText(const std::vector<PortHolder>& holders);

// The cause of a failed open of path, found by asking the system once more.
std::string OpenFailureText(const std::string& path);

}  // namespace qr5820
