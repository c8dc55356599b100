/*
 * Turns wire values into text for exchange observers. Hex values are printed with snprintf into
 * small fixed buffers sized for "0x", the digits and the terminator.
 */
#include "protocol/wire_text.h"

#include "protocol/protocol_constants.h"

#include <cstdio>

namespace qr5820 {

std::string HexByte(uint8_t byte) {
    char text[8];
    std::snprintf(text, sizeof text, "0x%02X", byte);
    return text;
}

std::string HexAddress(uint32_t address) {
    char text[16];
    // Cast for %X and padded to eight digits, so 0x8000 becomes "0x00008000".
    std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(address));
    return text;
}

std::string HexWord(uint16_t word) {
    char text[8];
    std::snprintf(text, sizeof text, "0x%04X", word);
    return text;
}

std::string PrintableStart(std::span<const uint8_t> record) {
    std::string text;
    for (uint8_t b : record) {
        // Stops at the first byte outside 0x20..0x7E, so "AB\0CD" gives "AB".
        if (b < 0x20 || b >= 0x7F) break;
        text.push_back(static_cast<char>(b));
    }
    return text;
}

std::string AnswerByteText(uint8_t byte) {
    if (byte == kAck) return "ACK";
    if (byte == kNak) return "NAK";
    if (byte == kSyn) return "SYN";
    return "unexpected " + HexByte(byte);
}

}  // namespace qr5820
