#pragma once

#include <array>
#include <cstdint>

namespace qr5820::virtual_radio {

using IdentityRecord = std::array<std::uint8_t, 48>;

// The radio's answer to 0x02: the 16-byte model record, a fixed product text, the serial number whose bytes
// feed the link key, and four reserved bytes.
IdentityRecord MakeIdentityRecord(const std::array<std::uint8_t, 16>& modelRecord);

// The key both ends use after the identity exchange: (sum of record bytes 32..43 mod 256) XOR seed.
std::uint8_t DeriveLinkKey(const IdentityRecord& record, std::uint8_t seed);

}  // namespace qr5820::virtual_radio
