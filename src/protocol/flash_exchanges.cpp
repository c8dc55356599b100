/*
 * Runs each flash-loader exchange with the radio inside an ExchangeScope, which names the exchange
 * and its fields for the link's observer. A function returns at the first failed send or receive
 * and reaches Succeed only after every step has passed. The two speed changes pair the radio's
 * command with LoaderLink::SetSpeed so that the local line follows the radio. Erase, checksum
 * check and boot stage wait for their ACK within kLongAckTimeoutMs, and ChangeSpeed raises the
 * read timeout through a ReadTimeoutGuard that restores it on return.
 */
#include "protocol/flash_exchanges.h"

#include "protocol/block_frame.h"
#include "protocol/exchange_scope.h"
#include "protocol/read_timeout_guard.h"
#include "protocol/wire_text.h"

namespace qr5820 {
namespace {

// Most significant byte first, so 0x08008000 goes out as 08 00 80 00.
std::array<uint8_t, 4> AddressBytes(uint32_t address) {
    return {static_cast<uint8_t>(address >> 24), static_cast<uint8_t>(address >> 16),
            static_cast<uint8_t>(address >> 8), static_cast<uint8_t>(address)};
}

}  // namespace

std::string SectorDigits(int sector) {
    const auto command = EraseCommand(sector);
    // Keeps everything after the erase command's first byte, so the text matches the command
    // exactly as it is sent.
    return std::string(command.begin() + 1, command.end());
}

bool ReadBootVersion(LoaderLink& link, BootVersionAnswer& answer, ResultCode& code) {
    // Prefilled so that an unanswered request leaves a recognisable all-0xFF answer.
    answer.fill(0xFF);
    ExchangeScope exchange(link, ExchangeKind::BootVersion);
    // A failed request or a missing answer returns true and leaves `code` untouched, because the
    // caller tolerates that case.
    if (!exchange.SendByte(kCmdReadBootVersion, "boot version request") || !exchange.Receive(answer, "boot version"))
        return true;
    // A failed ACK round counts as a failure only once an answer has actually arrived.
    if (!exchange.SendByte(kAck, "ACK") || !exchange.ReceiveByte(kAck)) {
        code = ResultNoResponse;
        return false;
    }
    return exchange.Succeed();
}

SpeedChangeOutcome ChangeSpeed(LoaderLink& link, uint8_t speedCode) {
    ExchangeScope exchange(link, ExchangeKind::SpeedChange, "code " + std::to_string(speedCode));
    // The guard puts the earlier timeout back on every return, including the Failed ones.
    ReadTimeoutGuard timeout(link, kSpeedChangeTimeoutMs);
    const uint8_t command[2] = {kCmdSpeedChange, speedCode};
    if (!exchange.Send(command, "speed change code " + std::to_string(speedCode)) || !exchange.ReceiveByte(kAck))
        return SpeedChangeOutcome::Failed;
    // The radio has already switched after its ACK, so a local line that cannot follow leaves the
    // two ends at different speeds.
    if (link.SetSpeed(speedCode) != 0) return SpeedChangeOutcome::Failed;
    link.Delay(kSpeedConfirmDelayMs);
    int confirmed = 0;
    // A failed send ends the change as Failed, while a missing ACK only stops the count. For
    // example, one ACK back and the second missing gives "confirmed 1 of 2" and Unconfirmed.
    for (; confirmed < kSpeedConfirmations; ++confirmed) {
        if (!exchange.SendByte(kAck, "ACK")) return SpeedChangeOutcome::Failed;
        if (!exchange.ReceiveByte(kAck)) break;
    }
    exchange.AddField("confirmed " + std::to_string(confirmed) + " of " + std::to_string(kSpeedConfirmations));
    // Called for Unconfirmed too, because the switch itself succeeded.
    exchange.Succeed();
    return confirmed == kSpeedConfirmations ? SpeedChangeOutcome::Confirmed : SpeedChangeOutcome::Unconfirmed;
}

bool ChangeBootSpeed(LoaderLink& link, uint8_t speedCode) {
    ExchangeScope exchange(link, ExchangeKind::BootSpeedChange, "code " + std::to_string(speedCode));
    // Unlike ChangeSpeed, the code goes out as its own byte and no ACK is awaited before the
    // switch. The radio's ACK is read only at the new speed.
    if (!exchange.SendByte(kCmdBootSpeed, "boot speed change") ||
        !exchange.SendByte(speedCode, "boot speed code " + std::to_string(speedCode)))
        return false;
    // Waits before switching the local line.
    link.Delay(kBootSpeedDelayMs);
    if (link.SetSpeed(speedCode) != 0) return false;
    if (!exchange.SendByte(kAck, "ACK") || !exchange.ReceiveByte(kAck)) return false;
    return exchange.Succeed();
}

bool EraseSector(LoaderLink& link, int sector) {
    const std::string digits = SectorDigits(sector);
    ExchangeScope exchange(link, ExchangeKind::Erase, "sector " + digits);
    if (!exchange.Send(EraseCommand(sector), "erase " + digits) ||
        !exchange.ReceiveByteWithin(kAck, kLongAckTimeoutMs))
        return false;
    return exchange.Succeed();
}

bool SendBlock(LoaderLink& link, uint32_t address, std::span<const uint8_t> data, BlockPlace place) {
    const BlockFrame frame = BuildBlockFrame(address, data);
    // The data length is whatever the frame carries beyond its fixed overhead.
    const int length = frame.size - kBlockFrameOverhead;
    std::string fields;
    // The text is built only when an observer listens; otherwise it stays empty. For example,
    // {Boot, 2} at 0x08004000 with 128 data bytes gives "boot block 2 at 0x08004000 (128 bytes)".
    if (link.Observer())
        fields = std::string(place.transfer == BlockTransfer::Boot ? "boot block " : "block ") +
                 std::to_string(place.number) + " at " + HexAddress(address) + " (" + std::to_string(length) +
                 " bytes)";
    ExchangeScope exchange(link, ExchangeKind::Block, fields);
    if (!exchange.Send(std::span<const uint8_t>(frame.bytes.data(), frame.size), fields) ||
        !exchange.ReceiveByte(kAck))
        return false;
    return exchange.Succeed();
}

bool VerifyChecksum(LoaderLink& link, uint16_t checksum) {
    const std::string sum = HexWord(checksum);
    ExchangeScope exchange(link, ExchangeKind::ChecksumCheck, "checksum " + sum);
    // High byte first: 0x7F80 goes out as 7F 80.
    const uint8_t sumBytes[2] = {static_cast<uint8_t>(checksum >> 8), static_cast<uint8_t>(checksum & 0xFF)};
    // The wire order is the command, the first address, the last address, the sum, then the ACK
    // within the long timeout.
    if (!exchange.SendByte(kCmdVerifyChecksum, "checksum check") ||
        !exchange.Send(AddressBytes(kChecksumFirstAddress), "first address " + HexAddress(kChecksumFirstAddress)) ||
        !exchange.Send(AddressBytes(kChecksumLastAddress), "last address " + HexAddress(kChecksumLastAddress)) ||
        !exchange.Send(sumBytes, "checksum " + sum) || !exchange.ReceiveByteWithin(kAck, kLongAckTimeoutMs))
        return false;
    return exchange.Succeed();
}

bool EnterBootStage(LoaderLink& link, BootStage stage) {
    const bool prepare = stage == BootStage::Prepare;
    ExchangeScope exchange(link, prepare ? ExchangeKind::BootPreparation : ExchangeKind::BootFinish);
    // The enum's underlying value, '0' or '1', is the argument byte itself.
    const uint8_t command[2] = {kCmdBootStage, static_cast<uint8_t>(stage)};
    if (!exchange.Send(command, prepare ? "boot preparation" : "boot finish") ||
        !exchange.ReceiveByteWithin(kAck, kLongAckTimeoutMs))
        return false;
    return exchange.Succeed();
}

}  // namespace qr5820
