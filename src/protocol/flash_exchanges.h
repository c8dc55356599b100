#pragma once
// The exchanges that change the radio or its line: boot version read, speed changes, erase, block, checksum
// check and the boot program's stages. Each returns true when the radio answered as wanted.

#include "protocol/loader_link.h"
#include "protocol/protocol_constants.h"
#include "protocol/result_code.h"

#include <array>
#include <cstdint>
#include <span>

namespace qr5820 {

using BootVersionAnswer = std::array<uint8_t, kBootVersionAnswerSize>;

// Asks for the boot version. A radio that does not answer leaves `answer` all 0xFF, which is tolerated;
// false (with ResultNoResponse in `code`) only when the acknowledgement after an answer fails.
[[nodiscard]] bool ReadBootVersion(LoaderLink& link, BootVersionAnswer& answer, ResultCode& code);

enum class SpeedChangeOutcome {
    Failed,       // refused, unanswered, or the line could not follow
    Unconfirmed,  // the radio switched, but not both confirmations at the new speed came back
    Confirmed,
};
// The speed code to the radio, its ACK, the local line at the new speed, then the confirmations.
[[nodiscard]] SpeedChangeOutcome ChangeSpeed(LoaderLink& link, uint8_t speedCode);

// The boot transfer's speed: the radio switches on the command, the PC follows and confirms.
[[nodiscard]] bool ChangeBootSpeed(LoaderLink& link, uint8_t speedCode);

[[nodiscard]] bool EraseSector(LoaderLink& link, int sector);

enum class BlockTransfer { Main, Boot };
// Which block of which transfer a frame carries, counted from 1 as progress and errors count it.
struct BlockPlace {
    BlockTransfer transfer;
    int number;
};
// One block frame and its acknowledgement.
[[nodiscard]] bool SendBlock(LoaderLink& link, uint32_t address, std::span<const uint8_t> data, BlockPlace place);

// The main program's checksum over the fixed range, answered within the long timeout.
[[nodiscard]] bool VerifyChecksum(LoaderLink& link, uint16_t checksum);

enum class BootStage : uint8_t { Prepare = kBootStagePrepare, Finish = kBootStageFinish };
[[nodiscard]] bool EnterBootStage(LoaderLink& link, BootStage stage);

// "03": a sector as the erase command carries it.
std::string SectorDigits(int sector);

}  // namespace qr5820
