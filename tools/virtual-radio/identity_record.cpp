/*
 * Builds the 48-byte identity record from a 16-byte model record followed by fixed product text,
 * serial number and reserved bytes. It also derives a one-byte link key from the serial bytes of
 * such a record and a seed.
 */
#include "virtual-radio/identity_record.h"

#include <algorithm>
#include <numeric>
#include <string_view>

namespace qr5820::virtual_radio {
namespace {

constexpr std::string_view kProductText = "QR-5820 BOOTLOAD";  // bytes 16..31
constexpr std::string_view kSerialNumber = "K5820A013597";    // bytes 32..43, all nonzero
constexpr std::array<std::uint8_t, 4> kReserved = {0x01, 0x00, 0xFF, 0xFF};  // bytes 44..47
constexpr std::size_t kSerialOffset = 32;

// The pieces must fill the record exactly; changing the length of any text stops the build.
static_assert(16 + kProductText.size() + kSerialNumber.size() + kReserved.size() == IdentityRecord{}.size());

}  // namespace

IdentityRecord MakeIdentityRecord(const std::array<std::uint8_t, 16>& modelRecord) {
    IdentityRecord record{};
    auto out = std::copy(modelRecord.begin(), modelRecord.end(), record.begin());
    out = std::copy(kProductText.begin(), kProductText.end(), out);
    out = std::copy(kSerialNumber.begin(), kSerialNumber.end(), out);
    std::copy(kReserved.begin(), kReserved.end(), out);
    return record;
}

std::uint8_t DeriveLinkKey(const IdentityRecord& record, std::uint8_t seed) {
    const auto serial = record.begin() + kSerialOffset;
    // The serial bytes are summed as unsigned, starting from 0u.
    const unsigned sum = std::accumulate(serial, serial + kSerialNumber.size(), 0u);
    // The low byte of the sum is XORed with the seed. For example, a sum of 0x3A5 with seed 0x0F
    // gives 0xA5 ^ 0x0F = 0xAA.
    return static_cast<std::uint8_t>(sum) ^ seed;
}

}  // namespace qr5820::virtual_radio
