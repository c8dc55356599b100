/*
 * Holds the flash image as one 1 MiB vector indexed by offset from the flash base. Every access is
 * bound-checked: single bytes go through At, and runs go through Store and Bytes, which share one
 * range test.
 */
#include "image/firmware_image.h"

#include <algorithm>
#include <stdexcept>

namespace qr5820 {

FirmwareImage::FirmwareImage() : bytes_(kSize, 0x00) {}

// Every offset below kSize passes the bound test, so one fill of the whole store is the same reset.
void FirmwareImage::Fill(uint8_t value) { std::fill(bytes_.begin(), bytes_.end(), value); }

uint8_t& FirmwareImage::At(uint32_t offset) {
    if (offset >= kSize) throw std::out_of_range("firmware image offset out of range");
    return bytes_[offset];
}

const uint8_t& FirmwareImage::At(uint32_t offset) const {
    if (offset >= kSize) throw std::out_of_range("firmware image offset out of range");
    return bytes_[offset];
}

namespace {

// The test is written as count > kSize - offset rather than offset + count > kSize, so a huge
// count cannot wrap around. Offset is tested first, so the subtraction never underflows. For
// example, offset 0xFFFFF with count 2 throws.
void CheckRun(uint32_t offset, size_t count) {
    if (offset >= FirmwareImage::kSize || count > FirmwareImage::kSize - offset)
        throw std::out_of_range("firmware image range out of range");
}

}  // namespace

void FirmwareImage::Store(uint32_t offset, std::span<const uint8_t> bytes) {
    if (bytes.empty()) return;
    CheckRun(offset, bytes.size());
    std::copy(bytes.begin(), bytes.end(), bytes_.begin() + offset);
}

std::span<const uint8_t> FirmwareImage::Bytes(uint32_t offset, uint32_t count) const {
    if (count == 0) return {};
    CheckRun(offset, count);
    return std::span<const uint8_t>(bytes_).subspan(offset, count);
}

}  // namespace qr5820
