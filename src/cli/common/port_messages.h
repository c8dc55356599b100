#pragma once
// The words under "The COM port cannot be opened.": why the device could not be opened.

#include "platform/port_status.h"

#include <string>
#include <vector>

namespace qr5820 {

// The cause of a failed open of path, found by asking the system once more.
std::string OpenFailureText(const std::string& path);

// The detail line of a port argument that failed to open: "Port 9 is not in the port table ..." for a
// number without a device (path empty), else "Cannot open PATH: cause".
std::string OpenFailureDetail(const std::string& port, const std::string& path);

// "Cannot open PATH: in use by another program (...)" when other processes hold the device, else empty.
// Privileged programs pass the kernel's exclusive mode; two programs must still never share a radio.
std::string HeldByOthersDetail(const std::string& path);

}  // namespace qr5820
