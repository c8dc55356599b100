/*
 * Translates the loader's one-byte speed codes and termios speed constants into baud rates by
 * linear search over two tables, and converts a byte count into time on the wire. Unknown speed
 * codes fall back to the session speed, while unknown termios speeds give 0.
 */
#include "virtual-radio/line_speeds.h"

namespace qr5820::virtual_radio {
namespace {

struct SpeedCodeRow {
    std::uint8_t code;
    unsigned baud;
};

// code  baud
constexpr SpeedCodeRow kSpeedCodes[] = {
    {1, 19200},
    {2, 38400},
    {3, 57600},
    {4, 115200},
    {5, 230400},
    {6, 460800},
    {7, 921600},
};

struct TermiosSpeedRow {
    speed_t speed;
    unsigned baud;
};

// termios   baud
constexpr TermiosSpeedRow kTermiosSpeeds[] = {
    {B1200, 1200},
    {B2400, 2400},
    {B4800, 4800},
    {B9600, 9600},
    {B19200, 19200},
    {B38400, 38400},
    {B57600, 57600},
    {B115200, 115200},
    {B230400, 230400},
    {B460800, 460800},
    {B921600, 921600},
};

constexpr std::uint64_t kBitsPerByte = 11;

}  // namespace

unsigned BaudForSpeedCode(std::uint8_t code) {
    for (const SpeedCodeRow& row : kSpeedCodes) {
        if (row.code == code) return row.baud;
    }
    return kSessionBaud;
}

unsigned BaudFromTermiosSpeed(speed_t speed) {
    for (const TermiosSpeedRow& row : kTermiosSpeeds) {
        if (row.speed == speed) return row.baud;
    }
    return 0;
}

bool IsKnownBaud(unsigned baud) {
    for (const TermiosSpeedRow& row : kTermiosSpeeds) {
        if (row.baud == baud) return true;
    }
    return false;
}

std::chrono::microseconds WireTime(std::size_t count, unsigned baud) {
    if (baud == 0) return std::chrono::microseconds{0};
    // Example: 10 bytes at 19200 give 110000000 / 19200 = 5729 µs after truncation; baud 0 returns
    // early to avoid dividing by zero.
    return std::chrono::microseconds{count * kBitsPerByte * 1'000'000 / baud};
}

}  // namespace qr5820::virtual_radio
