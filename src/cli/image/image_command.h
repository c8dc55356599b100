#pragma once
// `qr5820 image [FILE]`: prepares the embedded firmware, or FILE, and reports what a Write would send.

#include "image/firmware_image.h"

#include <cstdint>
#include <iosfwd>
#include <span>
#include <string>

namespace CLI {
class App;
}

namespace qr5820 {

struct ImageCommandOptions {
    std::string file;  // empty: the embedded firmware
};

CLI::App* AddImageCommand(CLI::App& app, ImageCommandOptions& options);

// Prints validity, versions, checksums and block counts to out; errors to err. Returns the exit
// status: 0 when the image is valid for the model, 1 otherwise.
int RunImageCommand(FirmwareImage& image, std::span<const uint8_t> embeddedFirmware,
                    const ImageCommandOptions& options, std::ostream& out, std::ostream& err);

}  // namespace qr5820
