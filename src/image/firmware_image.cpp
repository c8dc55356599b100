#include "image/firmware_image.h"

#include <stdexcept>

namespace qr5820 {

FirmwareImage::FirmwareImage() : bytes_(kSize, 0x00) {}

void FirmwareImage::Fill(uint8_t value) {
    for (uint32_t offset = 0; offset < kSize; ++offset) At(offset) = value;
}

uint8_t& FirmwareImage::At(uint32_t offset) {
    if (offset >= kSize) throw std::out_of_range("firmware image offset out of range");
    return bytes_[offset];
}

const uint8_t& FirmwareImage::At(uint32_t offset) const {
    if (offset >= kSize) throw std::out_of_range("firmware image offset out of range");
    return bytes_[offset];
}

}  // namespace qr5820
