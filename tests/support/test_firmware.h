#pragma once
// Firmware images for tests of the Write operation, and checks of a radio's flash dump against them.

#include "image/firmware_image.h"
#include "update/updater_state.h"

#include <memory>
#include <vector>

namespace qr5820::test {

enum class Range { Main, Boot };

class TestFirmware {
public:
    // Both ranges full of seeded pseudo-random bytes, with signature blocks and versions.
    static TestFirmware Full();
    // Only the first blocks of each range hold data and only those are in the block lists; the
    // rest of the image is 0xFF, as an erased flash is, so the main checksum still matches it.
    static TestFirmware Short(int mainBlocks, int bootBlocks);

    // Versions "V1.00.00" and "B1.00.00", the main checksum and the block lists, default settings.
    UpdaterState State() const { return state_; }
    const FirmwareImage& Image() const { return *image_; }

    // The dump (1 MiB from 0x08000000) equals the image over the range.
    bool MatchesFlash(const std::vector<unsigned char>& flash, Range range) const;
    static bool FlashIsErased(const std::vector<unsigned char>& flash, Range range);

private:
    TestFirmware(int mainBlocks, int bootBlocks, bool signatures);

    std::shared_ptr<FirmwareImage> image_;
    UpdaterState state_;
};

}  // namespace qr5820::test
