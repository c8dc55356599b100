#include "update/radio_texts.h"

#include "update/prewrite_steps.h"

#include <algorithm>

namespace qr5820 {
namespace {

constexpr uint8_t kUnset = 0xFF;

}  // namespace

std::string RecordText(std::span<const uint8_t> bytes) {
    std::string text;
    for (size_t i = 0; i < bytes.size() && bytes[i] != 0 && bytes[i] != kUnset; ++i)
        text.push_back(bytes[i] >= 0x20 && bytes[i] < 0x7F ? static_cast<char>(bytes[i]) : '?');
    return text;
}

std::string TypeText(uint8_t letter) {
    if (letter == 0 || letter == kUnset) return "none";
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
