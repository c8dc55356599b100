#pragma once
// The deterministic sample firmware that the build embeds when no release file is given.

#include "image/firmware_image.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace qr5820 {

constexpr uint32_t kSampleFirmwareSeed = 5820;
constexpr std::string_view kSampleMainVersion = "V1.00.00";
constexpr std::string_view kSampleBootVersion = "B1.00.00";
constexpr size_t kSampleBytesPerRecord = 32;

// Boot and main ranges filled with pseudo-random bytes from seed, both signature blocks with the
// model signature and the sample versions, every other byte 0xFF.
void FillSampleImage(FirmwareImage& image, uint32_t seed);

// The boot and main ranges of image as S0, S3 (kSampleBytesPerRecord each) and S7 records, CR LF.
std::string SampleFirmwareText(const FirmwareImage& image);

}  // namespace qr5820
