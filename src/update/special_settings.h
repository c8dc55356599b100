#pragma once
// Applying what the Special Settings chose: speed codes for the next Write and, when a file of
// the user's is chosen, that file in place of the firmware to be written.

#include "image/firmware_image.h"
#include "image/image_error.h"
#include "update/speed_defaults.h"

#include <cstdint>
#include <string>

namespace qr5820 {

class Updater;

struct SpecialSettings {
    int32_t normalSpeedCode = kDefaultNormalSpeedCode;
    int32_t highSpeedCode = kDefaultHighSpeedCode;
    int32_t useUserFile = 0;
    std::string userFilePath;
};

struct SpecialSettingsResult {
    bool reloaded = false;      // a user file was chosen and the image prepared again
    bool valid = true;          // the image to be written is valid (Write may be enabled)
    std::string title;          // the window title after a reload
    std::string checksumText;   // the checksum display after a valid reload; empty: unchanged
    ImageError error;           // why the file was refused
};

// Stores the four settings; with a user file, reloads the image from it. An invalid file gets the
// "not valid for this model" box, closes the port and leaves both block lists empty.
SpecialSettingsResult ApplySpecialSettings(Updater& updater, FirmwareImage& image, const SpecialSettings& chosen);

}  // namespace qr5820
