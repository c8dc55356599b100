/*
 * Builds one Motorola S-record line: the byte count, the address bytes, the data and a checksum
 * are gathered into one byte buffer, and that buffer is turned into upper-case hexadecimal text.
 */
#include "srecord_writer.h"

#include "image/srecord_check.h"

#include <stdexcept>
#include <vector>

namespace qr5820 {
namespace {

size_t AddressSize(char type) {
    switch (type) {
        case '0': return 2;
        case '3':
        case '7': return 4;
    }
    // Any type other than '0', '3' or '7' ends here.
    throw std::invalid_argument("unsupported S-record type");
}

void AppendHex(std::string& text, uint8_t byte) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    text += kDigits[byte >> 4];
    text += kDigits[byte & 0x0F];
}

}  // namespace

void AppendSRecord(std::string& text, char type, uint32_t address, std::span<const uint8_t> data) {
    const size_t addressSize = AddressSize(type);
    // The count byte covers the address, data and checksum, so it must fit in one byte. For
    // example, an S3 record with 32 data bytes counts 4 + 32 + 1 = 37 (0x25), and S3 can carry at
    // most 250 data bytes.
    if (addressSize + data.size() + 1 > 0xFF) throw std::invalid_argument("S-record data too long");

    std::vector<uint8_t> bytes;
    bytes.reserve(1 + addressSize + data.size());
    bytes.push_back(static_cast<uint8_t>(addressSize + data.size() + 1));
    // i runs from addressSize - 1 down to 0, so the most significant address byte comes first.
    for (size_t i = addressSize; i-- > 0;) bytes.push_back(static_cast<uint8_t>(address >> (8 * i)));
    bytes.insert(bytes.end(), data.begin(), data.end());

    text += 'S';
    text += type;
    for (uint8_t byte : bytes) AppendHex(text, byte);
    // The checksum covers the count, address and data bytes; the type digit is not included.
    AppendHex(text, SRecordChecksum(bytes));
    text += "\r\n";
}

}  // namespace qr5820
