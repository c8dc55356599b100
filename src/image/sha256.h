#pragma once
// SHA-256 (FIPS 180-4) of a firmware's bytes, so that a record names exactly what was written.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace qr5820 {

class Sha256 {
public:
    Sha256();
    void Add(std::span<const uint8_t> bytes);
    // 64 lower-case hexadecimal digits; the object is spent afterwards.
    std::string HexDigest();

private:
    void Compress(const uint8_t* block);

    uint32_t state_[8];
    uint8_t pending_[64];
    size_t pendingSize_ = 0;
    uint64_t totalBytes_ = 0;
};

std::string Sha256Hex(std::span<const uint8_t> bytes);

}  // namespace qr5820
