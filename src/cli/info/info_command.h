#pragma once
// `qr5820 info`: what is on a port, read without touching it: the loader's speed, the model, the boot
// version, the firmware, and what a write of the chosen firmware would do. Several ports at once.

#include "cli/common/history_options.h"
#include "image/firmware_image.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace CLI {
class App;
}

namespace qr5820 {

class PortTable;

struct InfoCommandOptions {
    std::vector<std::string> ports;
    std::string file;         // the firmware a write would use; empty: the embedded one
    bool boot = false;        // compare the boot program too
    uint32_t entrySpeed = 0;  // trial speed to try first
    bool json = false;        // one JSON object per radio on stdout
    bool uncheckedHoldersOk = false;  // go on when other users' programs could not be checked for the ports
    HistoryOptions history;   // where each reading is recorded
};

CLI::App* AddInfoCommand(CLI::App& app, InfoCommandOptions& options, PortTable& table);

// Reads the radio(s) and returns the exit status: 0 every radio read, 1 any not read, 2 bad usage or a
// history record that cannot be created, 3 interrupted.
int RunInfoCommand(FirmwareImage& image, std::span<const uint8_t> embeddedFirmware, const InfoCommandOptions& options,
                   PortTable& table);

}  // namespace qr5820
