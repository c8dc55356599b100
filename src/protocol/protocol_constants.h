#pragma once
// Every byte and timeout of the loader protocol, by name.

#include <array>
#include <cstdint>

namespace qr5820 {

// Answers.
constexpr uint8_t kAck = 0x06;
constexpr uint8_t kSyn = 0x16;
constexpr uint8_t kNak = 0x15;

// Commands.
constexpr uint8_t kCmdReadIdentity     = 0x02;
constexpr uint8_t kCmdReadFirmwareInfo = 0x50;
constexpr uint8_t kCmdFinishWrite      = 0x5B;
constexpr uint8_t kCmdEnd              = 0x45;
constexpr uint8_t kCmdReadBootVersion  = 0x40;
constexpr uint8_t kCmdSpeedChange      = 0x0B;
constexpr uint8_t kCmdBootSpeed        = 0x0F;
constexpr uint8_t kCmdErase            = 0x52;  // 'R'
constexpr uint8_t kCmdBlock            = 0x58;  // 'X'
constexpr uint8_t kCmdVerifyChecksum   = 0xF3;
constexpr uint8_t kCmdBootStage        = 0xF6;

// "GFTWOT" followed by 0x91 0x13.
constexpr std::array<uint8_t, 8> kEntryCommand = {0x47, 0x46, 0x54, 0x57, 0x4F, 0x54, 0x91, 0x13};

// Whether a byte occurs in the entry command: bytes sent without them can never wake a loader on the line.
constexpr bool InEntryCommand(uint8_t value) {
    for (uint8_t b : kEntryCommand)
        if (b == value) return true;
    return false;
}

// The boot stage command's argument.
constexpr uint8_t kBootStagePrepare = '0';
constexpr uint8_t kBootStageFinish  = '1';

// The boot transfer's speed codes: fast once the speed change was confirmed twice, else slow.
constexpr uint8_t kBootSpeedFast = 4;  // 115200
constexpr uint8_t kBootSpeedSlow = 1;  // 19200

// The main program range that the checksum check covers, as the radio expects it.
constexpr uint32_t kChecksumFirstAddress = 0x08008000;
constexpr uint32_t kChecksumLastAddress  = 0x080FFFEF;

// The flash sectors: the boot program's, and the main program's in erase order (11 first).
constexpr int kBootSector = 1;
constexpr std::array<int, 10> kMainSectorEraseOrder = {11, 2, 3, 4, 5, 6, 7, 8, 9, 10};

constexpr int kIdentitySize = 48;
constexpr int kFirmwareInfoSize = 16;
constexpr int kBootVersionAnswerSize = 16;
constexpr int kIdentityKeyFirst = 32;  // bytes 32..43 feed the link key
constexpr int kIdentityKeyLast = 43;

// Loader entry.
constexpr std::array<uint32_t, 7> kTrialBauds = {9600, 19200, 4800, 2400, 1200, 38400, 57600};
constexpr uint32_t kWorkingBaud = 19200;
constexpr int kEntryReadTimeoutMs = 500;
constexpr int kEntrySettleMs = 100;
constexpr int kEntryAttempts = 5;
constexpr int kSynRetrySleepMs = 20;
constexpr int kAckRetrySleepMs = 10;

// Timeouts and waits of the exchanges.
constexpr int kLongAckTimeoutMs = 4000;
constexpr int kOpenSettleMs = 50;
constexpr int kIdentitySeedSleepMs = 100;
constexpr int kSpeedSettleMs = 100;
constexpr int kSpeedChangeTimeoutMs = 2000;
constexpr unsigned kSpeedConfirmDelayMs = 25;
constexpr int kSpeedConfirmations = 2;
constexpr unsigned kBootSpeedDelayMs = 25;

}  // namespace qr5820
