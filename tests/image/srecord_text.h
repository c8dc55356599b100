#pragma once
// Builds S-record lines for tests, on its own so that it cross-checks the firmware tool's writer.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace qr5820::test {

inline std::string Hex(const std::vector<uint8_t>& bytes) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string text;
    for (uint8_t byte : bytes) {
        text += kDigits[byte >> 4];
        text += kDigits[byte & 0x0F];
    }
    return text;
}

inline uint8_t Checksum(const std::vector<uint8_t>& countAddressData) {
    unsigned sum = 0;
    for (uint8_t byte : countAddressData) sum += byte;
    return static_cast<uint8_t>(0xFF - (sum & 0xFF));
}

// "S3" and the given bytes (byte count first, which may be wrong on purpose) and their checksum.
inline std::string S3FromBytes(const std::vector<uint8_t>& countAddressData) {
    return "S3" + Hex(countAddressData) + Hex({Checksum(countAddressData)});
}

inline std::vector<uint8_t> CountAndAddress(uint32_t address, size_t dataCount) {
    return {static_cast<uint8_t>(dataCount + 5), static_cast<uint8_t>(address >> 24),
            static_cast<uint8_t>(address >> 16), static_cast<uint8_t>(address >> 8), static_cast<uint8_t>(address)};
}

// A well-formed S3 record.
inline std::string S3(uint32_t address, const std::vector<uint8_t>& data) {
    std::vector<uint8_t> bytes = CountAndAddress(address, data.size());
    bytes.insert(bytes.end(), data.begin(), data.end());
    return S3FromBytes(bytes);
}

inline const std::string kHeader = "S0090000722E73726563A9";
inline const std::string kEnd = "S70508000000F2";

// The lines joined with CR LF, each line ended.
inline std::string Lines(std::initializer_list<std::string> lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\r\n";
    return text;
}

}  // namespace qr5820::test
