#pragma once
// `qr5820 write`: one Write operation against the radio on a port.

#include "image/firmware_image.h"

#include <cstdint>
#include <span>
#include <string>

namespace CLI {
class App;
}

namespace qr5820 {

struct WriteCommandOptions {
    std::string port;             // a device path, or a number of the port table
    std::string speed = "high";   // "high" or "normal"
    bool boot = false;            // boot version check: rewrite the boot program when it differs
    std::string file;             // an S-record file in place of the embedded firmware
    int normalCode = 4;
    int highCode = 5;
    bool yes = false;             // answer OK to every question
};

CLI::App* AddWriteCommand(CLI::App& app, WriteCommandOptions& options);

// Runs the Write and returns the exit status (see exit_status.h).
int RunWriteCommand(FirmwareImage& image, std::span<const uint8_t> embeddedFirmware,
                    const WriteCommandOptions& options);

}  // namespace qr5820
