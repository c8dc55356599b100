#pragma once
// The flat byte image of the radio's flash, 0x08000000..0x080FFFFF.

#include <cstdint>
#include <span>
#include <vector>

namespace qr5820 {

constexpr uint32_t kFlashBase = 0x08000000;

class FirmwareImage {
public:
    static constexpr uint32_t kSize = 0x100000;

    FirmwareImage();  // every byte 0x00 until a loader resets it

    // Sets every byte.
    void Fill(uint8_t value);

    // Bound-checked access; throws std::out_of_range for offset >= kSize.
    uint8_t& At(uint32_t offset);
    const uint8_t& At(uint32_t offset) const;

    // The same bound test once for a run of bytes: throws std::out_of_range unless all of
    // offset..offset+count-1 lie inside the image. Nothing to store is never out of range.
    void Store(uint32_t offset, std::span<const uint8_t> bytes);
    std::span<const uint8_t> Bytes(uint32_t offset, uint32_t count) const;

private:
    std::vector<uint8_t> bytes_;
};

}  // namespace qr5820
