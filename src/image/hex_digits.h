#pragma once
// Hexadecimal digits of S-record text to bytes.

#include <cstddef>
#include <cstdint>

namespace qr5820 {

constexpr uint8_t kNotHex = 0xFF;

// The value of one digit ('0'..'9', 'A'..'F', 'a'..'f'); kNotHex for any other character.
uint8_t HexNibble(uint8_t c);

// Decodes the 2 * byteCount digits at digits into byteCount bytes at out, first digit the high
// nibble, and adds up the bytes into sum (records carry a checksum, so the sum comes with the
// decoding). False when any of the characters is no digit; out and sum then mean nothing.
bool DecodeHexDigits(const uint8_t* digits, size_t byteCount, uint8_t* out, uint32_t& sum);

}  // namespace qr5820
