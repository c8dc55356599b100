#pragma once
// What the radio's records say, as text: the model, the versions and the firmware type a person reads.
// One home for the reading of `qr5820 info` and the history of writes.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace qr5820 {

// A record as the radio said it: printable bytes as they are, any other as <HH>, the padding at its end
// (0x00 or 0xFF) left out; "(blank)" for a record of padding alone.
std::string RecordText(std::span<const uint8_t> bytes);
// Every byte in hex, spaced ("50 5A 56 ..."), for a record that differs from the one expected.
std::string SpacedHexText(std::span<const uint8_t> bytes);

// "COMMON", "DMR", "NXDN", the letter itself for another byte, or empty for no firmware (0x00, 0xFF).
std::string TypeText(uint8_t letter);

// The model name and market code of an identity record (its bytes 0..15).
std::string ModelText(std::span<const uint8_t> identity);

// Firmware information as the radio reports it: "No Data" when it holds none.
std::string FirmwareVersionText(std::span<const uint8_t> firmwareInfo, size_t versionSize);
bool HoldsNoFirmware(std::span<const uint8_t> firmwareInfo);

// Every byte as two upper-case hexadecimal digits, without separators.
std::string HexText(std::span<const uint8_t> bytes);

}  // namespace qr5820
