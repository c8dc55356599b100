#pragma once
// Fills the updater state from an image preparation, the same way at start-up and after
// the Special Settings choose a file.

#include "image/image_preparation.h"
#include "update/updater_state.h"

#include <string>

namespace qr5820 {

// Prepares the image from source and stores versions, main checksum and both block lists in
// state. On failure both lists are empty and the versions unread, so nothing can be written.
// prepared keeps the whole result (boot checksum, the reason of a failure).
bool LoadImageIntoState(UpdaterState& state, FirmwareImage& image, const ImageSource& source,
                        PreparedImage& prepared);

// The main window's title with versionText in the version's place: "Updater for QR-5820     Ver. " and it.
std::string TitleWithVersion(const std::string& versionText);
// The main window's title: the main version, or "Invalid Firm" for an invalid image.
std::string WindowTitle(const UpdaterState& state, bool imageValid);

// A checksum as shown: four upper-case hexadecimal digits.
std::string ChecksumText(uint16_t checksum);

}  // namespace qr5820
