#pragma once
// Lets GoogleTest show an ImageFault as its text instead of raw bytes.

#include "image/image_error.h"

#include <ostream>

namespace qr5820 {

inline void PrintTo(ImageFault fault, std::ostream* os) { *os << ImageErrorText({fault}, "fault"); }

}  // namespace qr5820
