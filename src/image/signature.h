#pragma once
// The model signature blocks inside the image and the versions they carry.

#include "image/firmware_image.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace qr5820 {

// Expected, as 32 bytes with no terminator, at the start of both signature blocks.
constexpr std::string_view kModelSignature = "ZV-7730/7731V1 VORANTELIX LMR CB";

constexpr uint32_t kMainSignatureOffset = 0xFFF00;  // flash 0x080FFF00
constexpr uint32_t kBootSignatureOffset = 0x7F80;   // flash 0x08007F80
constexpr size_t kSignatureBlockSize = 64;
constexpr size_t kVersionOffsetInBlock = 48;

// Eight bytes from a signature block; 8 x 0xFF until read and when the signature does not match.
using Version = std::array<uint8_t, 8>;
constexpr Version kUnreadVersion = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};

// 0 and the version of the main (boot) signature block when it carries the model signature;
// 1 and 8 x 0xFF otherwise.
int ReadMainVersion(const FirmwareImage& image, Version& version);
int ReadBootVersion(const FirmwareImage& image, Version& version);

// The version as shown: its characters up to the first zero byte, at most eight.
std::string VersionText(const Version& version);

}  // namespace qr5820
