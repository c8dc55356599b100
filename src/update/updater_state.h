#pragma once
// The updater's settings, the results of the last image preparation and the flags of a
// running Write. A plain record owned by the front end and handed to the steps.

#include "image/image_block.h"
#include "image/signature.h"
#include "update/speed_defaults.h"

#include <array>
#include <cstdint>
#include <string>

namespace qr5820 {

constexpr int kSpeedChoiceNormal = 0;
constexpr int kSpeedChoiceHigh = 1;

struct UpdaterState {
    // Settings.
    int32_t normalSpeedCode = kDefaultNormalSpeedCode;
    int32_t highSpeedCode = kDefaultHighSpeedCode;
    int32_t speedChoice = kSpeedChoiceHigh;
    int32_t useUserFile = 0;
    std::string userFilePath;
    uint8_t designerMode = 0;
    uint8_t bootCheck = 0;

    // The image of the last preparation; both lists empty when it failed.
    Version mainVersion = kUnreadVersion;
    Version bootVersion = kUnreadVersion;
    uint16_t mainChecksum = 0;
    BlockList mainBlocks;
    BlockList bootBlocks;

    // Flags of one Write.
    int32_t workerDone = 0;
    int32_t progressPosition = 0;
    std::array<uint8_t, 48> radioIdentity{};
    int32_t bootVersionMatches = 0;
    uint8_t fastBootTransfer = 0;
};

}  // namespace qr5820
