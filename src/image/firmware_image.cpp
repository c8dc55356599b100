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

}  // namespace qr5820
