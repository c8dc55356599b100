#pragma once
// Writes Motorola S-record text, the form in which firmware travels into the updater.

#include <cstdint>
#include <span>
#include <string>

namespace qr5820 {

// Appends one record and CR LF: "S", the type digit, byte count, address (two bytes for S0,
// four for S3 and S7, most significant first), data and checksum, in upper-case hexadecimal.
void AppendSRecord(std::string& text, char type, uint32_t address, std::span<const uint8_t> data);

}  // namespace qr5820
