#pragma once
// The image preparation sequence that every front end runs: load, check both signatures, read the
// versions, cut and sum the main and boot ranges.

#include "image/firmware_image.h"
#include "image/image_block.h"
#include "image/image_error.h"
#include "image/signature.h"

#include <cstdint>
#include <span>
#include <string>

namespace qr5820 {

// Where the S-record text comes from: the user's file when useFile, else the embedded firmware.
struct ImageSource {
    std::span<const uint8_t> embeddedFirmware;  // scrambled S-record text; may be empty
    std::string path;
    bool useFile = false;
};

struct PreparedImage {
    Version mainVersion = kUnreadVersion;
    Version bootVersion = kUnreadVersion;
    uint16_t mainChecksum = 0;
    uint16_t bootChecksum = 0;
    BlockList mainBlocks;
    BlockList bootBlocks;
    ImageError error;  // why the preparation failed
};

// Refills image from source and fills out. On failure returns false, and out holds empty block
// lists, unread versions and the error, so nothing of a failed preparation can reach a radio.
bool PrepareImage(FirmwareImage& image, const ImageSource& source, PreparedImage& out);

// The same checks, versions and checksums without cutting the ranges into blocks, for showing a
// firmware rather than writing it: out's block lists stay empty whatever the result.
bool InspectImage(FirmwareImage& image, const ImageSource& source, PreparedImage& out);

}  // namespace qr5820
