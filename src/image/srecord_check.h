#pragma once
// Record-level checks of one decoded S3 data record, kept apart from the character-level reader.

#include "image/image_error.h"

#include <cstdint>
#include <span>

namespace qr5820 {

// The smallest byte count: four address bytes and the checksum byte, no data.
constexpr uint8_t kMinDataRecordByteCount = 5;

// Ones' complement of the low byte of the sum of the byte count, address and data bytes.
uint8_t SRecordChecksum(std::span<const uint8_t> countAddressData);

// The flash address of a decoded S3 record: bytes 1..4, most significant first.
uint32_t DataRecordAddress(std::span<const uint8_t> decoded);

// The decoded bytes of an S3 record (byte count first, checksum last): kNone when the byte count
// matches the record, the checksum is right and every data byte lands inside the image.
ImageFault CheckDataRecord(std::span<const uint8_t> decoded);

// The same, given the sum of all the decoded bytes (the checksum byte too) as the decoding found it.
ImageFault CheckDataRecord(std::span<const uint8_t> decoded, uint32_t decodedSum);

}  // namespace qr5820
