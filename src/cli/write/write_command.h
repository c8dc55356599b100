#pragma once
// `qr5820 write`: the Write operation against the radio on one port, or on several at once.

#include "cli/common/history_options.h"
#include "image/firmware_image.h"
#include "update/speed_defaults.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace CLI {
class App;
}

namespace qr5820 {

class PortTable;

struct WriteCommandOptions {
    std::vector<std::string> ports;  // device paths or numbers of the port table; several write in parallel
    std::string speed = "high";      // "high" or "normal"
    bool boot = false;               // boot version check: rewrite the boot program when it differs
    std::string file;                // an S-record file in place of the embedded firmware
    int normalCode = kDefaultNormalSpeedCode;
    int highCode = kDefaultHighSpeedCode;
    bool yes = false;                // answer OK to every question
    bool uncheckedHoldersOk = false; // go on when other users' programs could not be checked for the ports
    bool json = false;               // JSON Lines on stdout
    std::string trace;               // protocol trace file
    uint32_t entrySpeed = 0;         // trial speed to try first
    HistoryOptions history;          // where each radio's attempt is recorded
};

CLI::App* AddWriteCommand(CLI::App& app, WriteCommandOptions& options, PortTable& table);

// Runs the Write(s) and returns the exit status (see exit_status.h).
int RunWriteCommand(FirmwareImage& image, std::span<const uint8_t> embeddedFirmware,
                    const WriteCommandOptions& options, PortTable& table);

}  // namespace qr5820
