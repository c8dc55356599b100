#pragma once
// What a radio's records say, as a person reads them: the model, the boot version and the firmware version
// are padded records of characters, the firmware type a letter.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace qr5820 {

// The text of a padded record: up to the first 0x00 or 0xFF, anything unprintable as '?'.
std::string RecordText(std::span<const uint8_t> record);

// "COMMON", "DMR", "NXDN", the letter itself for another one, or "none" (0x00 or 0xFF: no firmware).
std::string FirmwareTypeName(uint8_t letter);

}  // namespace qr5820
