/*
 * Copies a prepared firmware image into the updater state and formats the window title and
 * checksum texts.
 */
#include "update/image_state.h"

#include <cstdio>

namespace qr5820 {

bool LoadImageIntoState(UpdaterState& state, FirmwareImage& image, const ImageSource& source,
                        PreparedImage& prepared) {
    // Cleared first, so a failed preparation leaves no blocks to write.
    state.mainBlocks.clear();
    state.bootBlocks.clear();
    const bool valid = PrepareImage(image, source, prepared);
    // Versions are taken even from a failed preparation; the main checksum keeps its earlier value
    // then.
    state.mainVersion = prepared.mainVersion;
    state.bootVersion = prepared.bootVersion;
    if (!valid) return false;
    state.mainChecksum = prepared.mainChecksum;
    state.mainBlocks = prepared.mainBlocks;
    state.bootBlocks = prepared.bootBlocks;
    return true;
}

std::string TitleWithVersion(const std::string& versionText) {
    std::string title = "Updater for QR-5820     Ver. <<x>>";
    // 5 is the length of the placeholder.
    title.replace(title.find("<<x>>"), 5, versionText);
    return title;
}

std::string WindowTitle(const UpdaterState& state, bool imageValid) {
    return TitleWithVersion(imageValid ? VersionText(state.mainVersion) : "Invalid Firm");
}

std::string ChecksumText(uint16_t checksum) {
    char text[8];
    // Example: 0x3A gives "003A"; the buffer holds four digits and the terminator.
    std::snprintf(text, sizeof text, "%04X", checksum);
    return text;
}

}  // namespace qr5820
