#pragma once
// The plain sum of a run of bytes, eight at a time: record checksums, range checksums and block
// frames all add up bytes, and a byte-at-a-time loop is the slowest part of reading a whole image.

#include <cstdint>
#include <cstring>
#include <span>

namespace qr5820 {

inline uint32_t SumBytes(std::span<const uint8_t> bytes) {
    constexpr uint64_t kEvenBytes = 0x00FF00FF00FF00FF;
    // Up to 128 words fit four 16-bit lanes (128 x 2 x 255 < 65536) before they must be folded.
    constexpr size_t kWordsPerFold = 128;
    uint32_t sum = 0;
    const uint8_t* p = bytes.data();
    size_t left = bytes.size();
    while (left >= 8) {
        uint64_t lanes = 0;
        for (size_t words = 0; words < kWordsPerFold && left >= 8; ++words, p += 8, left -= 8) {
            uint64_t word;
            std::memcpy(&word, p, 8);
            lanes += (word & kEvenBytes) + ((word >> 8) & kEvenBytes);
        }
        sum += static_cast<uint32_t>(((lanes & 0xFFFF) + ((lanes >> 16) & 0xFFFF)) +
                                     (((lanes >> 32) & 0xFFFF) + (lanes >> 48)));
    }
    for (; left > 0; --left) sum += *p++;
    return sum;
}

}  // namespace qr5820
