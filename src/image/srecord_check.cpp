/*
 * Validates one decoded S3 record in three steps. The byte count must equal the number of bytes
 * after it. The checksum must match. Any data must fit inside the firmware image, which starts at
 * kFlashBase. The two-argument CheckDataRecord takes a sum already built during decoding, so the
 * bytes are not summed a second time.
 */
#include "image/srecord_check.h"

#include "image/byte_sum.h"
#include "image/firmware_image.h"

namespace qr5820 {

uint8_t SRecordChecksum(std::span<const uint8_t> countAddressData) {
    return static_cast<uint8_t>(~SumBytes(countAddressData));
}

uint32_t DataRecordAddress(std::span<const uint8_t> decoded) {
    return uint32_t{decoded[1]} << 24 | uint32_t{decoded[2]} << 16 | uint32_t{decoded[3]} << 8 |
           uint32_t{decoded[4]};
}

ImageFault CheckDataRecord(std::span<const uint8_t> decoded) { return CheckDataRecord(decoded, SumBytes(decoded)); }

ImageFault CheckDataRecord(std::span<const uint8_t> decoded, uint32_t decodedSum) {
    if (decoded.empty() || decoded[0] < kMinDataRecordByteCount) return ImageFault::kByteCountTooSmall;
    const uint8_t byteCount = decoded[0];
    if (byteCount != decoded.size() - 1) return ImageFault::kByteCountMismatch;
    // The sum includes the checksum byte, so subtracting it leaves the count, address and data.
    // For example, a sum of 0x1234 with checksum 0x40 leaves 0x11F4. The low byte of its
    // complement is 0x0B, which does not equal 0x40, so the record fails.
    if (static_cast<uint8_t>(~(decodedSum - decoded.back())) != decoded.back()) {
        return ImageFault::kChecksumMismatch;
    }

    const uint32_t address = DataRecordAddress(decoded);
    const uint64_t dataCount = byteCount - kMinDataRecordByteCount;
    if (dataCount == 0) return ImageFault::kNone;  // no data, so no address to check
    // Worked in 64 bits so that address minus base plus data count cannot wrap. The last data byte
    // must fall before the image ends.
    if (address < kFlashBase || uint64_t{address} - kFlashBase + dataCount > FirmwareImage::kSize) {
        return ImageFault::kAddressOutOfRange;
    }
    return ImageFault::kNone;
}

}  // namespace qr5820
