#pragma once
// `qr5820 station`: a bench that writes every radio plugged into it, one slot never stopping another.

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

struct StationCommandOptions {
    bool watch = false;              // --watch given
    std::string folder;              // its folder (Linux)
    std::vector<std::string> ports;  // --port: fixed slots
    bool includePresent = false;
    bool uncheckedHoldersOk = false;
    std::vector<std::string> only;   // VID:PID
    bool rewriteSame = false;
    bool downgrade = false;
    bool typeChange = false;
    bool boot = false;
    std::string file;
    std::string speed = "high";
    int normalCode = kDefaultNormalSpeedCode;
    int highCode = kDefaultHighSpeedCode;
    uint32_t entrySpeed = 0;
    HistoryOptions history;          // --history, --no-history, --operator, --batch, --history-server
    bool json = false;
};

CLI::App* AddStationCommand(CLI::App& app, StationCommandOptions& options, PortTable& table);

// Runs the station until it is stopped and its last write has ended; returns the exit status.
int RunStationCommand(FirmwareImage& image, std::span<const uint8_t> embeddedFirmware,
                      const StationCommandOptions& options, PortTable& table);

}  // namespace qr5820
