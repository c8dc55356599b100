#pragma once
// The speed codes behind "Normal" and "High" until the Special Settings or the command line choose others.

#include <cstdint>

namespace qr5820 {

inline constexpr int32_t kDefaultNormalSpeedCode = 4;  // 115200 baud
inline constexpr int32_t kDefaultHighSpeedCode = 5;    // 230400 baud

}  // namespace qr5820
