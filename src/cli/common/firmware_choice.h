#pragma once
// The firmware a write would use: the embedded one, or an S-record file of the user's, prepared into the
// state every radio starts from (versions, checksum, block lists, speed codes).

#include "image/firmware_image.h"
#include "update/front_end.h"
#include "update/speed_defaults.h"
#include "update/updater_state.h"

#include <cstdint>
#include <span>
#include <string>

namespace qr5820 {

struct FirmwareChoice {
    std::string file;  // empty: the embedded firmware
    int normalCode = kDefaultNormalSpeedCode;
    int highCode = kDefaultHighSpeedCode;
};

// Shows the specified box through `ui` when the firmware cannot be written and returns the detail line
// (the file and line of the bad record); empty when the state is ready.
std::string PrepareFirmware(UpdaterState& state, FirmwareImage& image, std::span<const uint8_t> embeddedFirmware,
                            const FirmwareChoice& choice, FrontEnd& ui);

}  // namespace qr5820
