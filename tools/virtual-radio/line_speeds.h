#pragma once

#include <termios.h>

#include <chrono>
#include <cstddef>
#include <cstdint>

namespace qr5820::virtual_radio {

// The loader's working speed once it has answered the entry command.
constexpr unsigned kSessionBaud = 19200;

// Baud rate named by a speed code of the speed-change and boot-speed commands; unknown codes mean 19200.
unsigned BaudForSpeedCode(std::uint8_t code);

// Baud rate of a termios speed constant, or 0 when the radio knows no such rate.
unsigned BaudFromTermiosSpeed(speed_t speed);

// True when the radio's line can run at this baud rate.
bool IsKnownBaud(unsigned baud);

// Time that `count` bytes take on the wire at `baud`: 11 bit times each (start, 8 data, 2 stop).
std::chrono::microseconds WireTime(std::size_t count, unsigned baud);

}  // namespace qr5820::virtual_radio
