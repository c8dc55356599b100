#pragma once
// The speed codes of the speed change and the line speed each stands for.

#include <array>
#include <cstdint>

namespace qr5820 {

struct SpeedCodeRow {
    int code;
    uint32_t baud;
};

// One row per code; a code outside the table means the first row's speed.
inline constexpr std::array<SpeedCodeRow, 7> kSpeedCodes = {{
    {1,  19200},
    {2,  38400},
    {3,  57600},
    {4, 115200},
    {5, 230400},
    {6, 460800},
    {7, 921600},
}};

constexpr uint32_t BaudForSpeedCode(int speedCode) {
    for (const auto& row : kSpeedCodes)
        if (row.code == speedCode) return row.baud;
    return kSpeedCodes[0].baud;
}

}  // namespace qr5820
