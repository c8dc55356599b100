#pragma once
// The desktop program from start to exit: the process-wide link and image, the main dialog run
// until the user confirms the exit, and the requests to quit that must wait for a Write to end.

#include <cstdint>
#include <span>

namespace qr5820::app {

int RunUpdaterApp(int argc, char** argv, std::span<const uint8_t> embeddedFirmware);

}  // namespace qr5820::app
