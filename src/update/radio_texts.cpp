/*
 * Turns raw radio record bytes and the firmware type letter into readable text, with 0x00 and 0xFF
 * both marking no data.
 */
#include "update/radio_texts.h"

#include "update/prewrite_steps.h"

namespace qr5820 {
namespace {

constexpr uint8_t kUnset = 0xFF;

}  // namespace

std::string RecordText(std::span<const uint8_t> record) {
    std::string text;
    for (uint8_t byte : record) {
        // Bytes 'V','1',0xFF,'X' give "V1"; without a terminator the whole span is read.
        if (byte == 0 || byte == kUnset) break;
        text.push_back(byte >= 0x20 && byte < 0x7F ? static_cast<char>(byte) : '?');
    }
    return text;
}

std::string FirmwareTypeName(uint8_t letter) {
    if (letter == 0 || letter == kUnset) return "none";
    const char* known = FirmwareTypeText(letter);
    return known ? known : std::string(1, static_cast<char>(letter));
}

}  // namespace qr5820
