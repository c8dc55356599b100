#include "update/radio_texts.h"

#include "update/prewrite_steps.h"

#include <algorithm>
#include <cstdio>

namespace qr5820 {
namespace {

constexpr uint8_t kUnset = 0xFF;

bool Printable(uint8_t byte) { return byte >= 0x20 && byte < 0x7F; }

}  // namespace

std::string RecordText(std::span<const uint8_t> bytes) {
    size_t end = bytes.size();
    while (end > 0 && (bytes[end - 1] == 0 || bytes[end - 1] == kUnset)) --end;
    if (end == 0) return "(blank)";
    std::string text;
    for (size_t i = 0; i < end; ++i) {
        if (Printable(bytes[i])) {
            text.push_back(static_cast<char>(bytes[i]));
            continue;
        }
        char hex[8];
        std::snprintf(hex, sizeof hex, "<%02X>", bytes[i]);
        text += hex;
    }
    return text;
}

std::string SpacedHexText(std::span<const uint8_t> bytes) {
    std::string text;
    for (size_t i = 0; i < bytes.size(); ++i) {
        char hex[4];
        std::snprintf(hex, sizeof hex, "%s%02X", i ? " " : "", bytes[i]);
        text += hex;
    }
    return text;
}

std::string TypeText(uint8_t letter) {
    if (letter == 0 || letter == kUnset) return {};
    const char* known = FirmwareTypeText(letter);
    return known ? known : std::string(1, static_cast<char>(letter));
}

std::string ModelText(std::span<const uint8_t> identity) {
    return RecordText(identity.first(std::min(identity.size(), kExpectedModelRecord.size())));
}

bool HoldsNoFirmware(std::span<const uint8_t> firmwareInfo) { return firmwareInfo.empty() || firmwareInfo[0] == kUnset; }

std::string FirmwareVersionText(std::span<const uint8_t> firmwareInfo, size_t versionSize) {
    if (HoldsNoFirmware(firmwareInfo)) return "No Data";
    return RecordText(firmwareInfo.first(std::min(firmwareInfo.size(), versionSize)));
}

std::string HexText(std::span<const uint8_t> bytes) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string text;
    text.reserve(bytes.size() * 2);
    for (uint8_t byte : bytes) {
        text.push_back(kDigits[byte >> 4]);
        text.push_back(kDigits[byte & 0x0F]);
    }
    return text;
}

}  // namespace qr5820
