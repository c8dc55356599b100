#pragma once
// How the exchanges name wire values for their observers: bytes in hex, the printable start of a record.

#include <cstdint>
#include <span>
#include <string>

namespace qr5820 {

std::string HexByte(uint8_t byte);                       // "0x06"
std::string HexAddress(uint32_t address);                // "0x08008000"
std::string HexWord(uint16_t word);                      // "0x7F80"
std::string PrintableStart(std::span<const uint8_t> record);  // "PZV7731A": up to the first unprintable byte
// A single answer byte: "ACK", "NAK", "SYN" or "unexpected 0x41".
std::string AnswerByteText(uint8_t byte);

}  // namespace qr5820
