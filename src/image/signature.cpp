/*
 * Reads a version from a signature block of the image. The block must begin with the 32-byte model
 * signature, and the version is copied from a fixed offset inside it.
 */
#include "image/signature.h"

#include <algorithm>

namespace qr5820 {
namespace {

static_assert(kModelSignature.size() == 32);

int ReadVersion(const FirmwareImage& image, uint32_t blockOffset, Version& version) {
    std::array<uint8_t, kSignatureBlockSize> block;
    for (uint32_t i = 0; i < block.size(); ++i) block[i] = image.At(blockOffset + i);

    // The version is reset before the comparison, so a mismatch leaves kUnreadVersion rather than
    // stale text.
    version = kUnreadVersion;
    if (!std::equal(kModelSignature.begin(), kModelSignature.end(), block.begin(),
                    [](char expected, uint8_t actual) { return static_cast<uint8_t>(expected) == actual; })) {
        return 1;
    }
    std::copy_n(block.begin() + kVersionOffsetInBlock, version.size(), version.begin());
    return 0;
}

}  // namespace

int ReadMainVersion(const FirmwareImage& image, Version& version) {
    return ReadVersion(image, kMainSignatureOffset, version);
}

int ReadBootVersion(const FirmwareImage& image, Version& version) {
    return ReadVersion(image, kBootSignatureOffset, version);
}

std::string VersionText(const Version& version) {
    // The version field is zero-padded, so the text stops at the first zero byte, or takes the
    // whole field when there is none.
    const auto end = std::find(version.begin(), version.end(), 0);
    return std::string(version.begin(), end);
}

}  // namespace qr5820
