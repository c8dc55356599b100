#pragma once
// The firmware this program carries: scrambled S-record text, built in at build time.

#include <cstdint>
#include <span>

namespace qr5820 {

std::span<const uint8_t> EmbeddedFirmware();

}  // namespace qr5820
