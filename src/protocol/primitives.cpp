/*
 * Wraps the opening, closing and reading exchanges with the loader, each reporting 1 or 0 and a
 * ResultCode only on failure. Every radio exchange runs in an ExchangeScope, and any failed step
 * of it reports ResultNoResponse. ReadIdentity sends the link's current seed and then derives the
 * link key from the identity and that seed, so it belongs after EnterLoader, whose Connect made a
 * new seed.
 */
#include "protocol/primitives.h"

#include "protocol/exchange_scope.h"
#include "protocol/protocol_constants.h"

#include <span>

namespace qr5820 {
namespace {

// One ACK out and one back; the receive is skipped when the send fails.
bool AckRound(ExchangeScope& exchange) { return exchange.SendByte(kAck, "ACK") && exchange.ReceiveByte(kAck); }

// Shared by every exchange failure here, so callers cannot tell which step failed.
int Failed(ResultCode* code) {
    SetResult(code, ResultNoResponse);
    return 0;
}

}  // namespace

int LinkOpen(LoaderLink& link, ResultCode* code) {
    if (!link.SetOpen(1)) {
        SetResult(code, ResultPortOpenFailed);
        return 0;
    }
    // Gives the newly opened port time to settle before any traffic.
    link.Delay(kOpenSettleMs);
    return 1;
}

int LinkClose(LoaderLink& link, ResultCode* code) {
    if (!link.SetOpen(0)) {
        SetResult(code, ResultPortCloseFailed);
        return 0;
    }
    return 1;
}

int EnterLoader(LoaderLink& link, ResultCode* code) {
    if (link.Connect() != 0) {
        SetResult(code, ResultLoaderNotFound);
        return 0;
    }
    return 1;
}

int ReadIdentity(LoaderLink& link, uint8_t* identity48, ResultCode* code) {
    // A null buffer returns 0 without writing `code`.
    if (!identity48) return 0;
    ExchangeScope exchange(link, ExchangeKind::Identity);
    const std::span<uint8_t> identity(identity48, kIdentitySize);
    if (!exchange.SendByte(kCmdReadIdentity, "identity request") || !exchange.Receive(identity, "identity"))
        return Failed(code);
    // Pauses between the identity answer and sending the seed.
    link.LinkClock().SleepMs(kIdentitySeedSleepMs);
    if (!exchange.SendSeed() || !AckRound(exchange)) return Failed(code);
    // The key is derived only after the ACK round has passed.
    link.DeriveLinkKey(identity48);
    return exchange.Succeed();
}

int ReadFirmwareInfo(LoaderLink& link, uint8_t* info16, ResultCode* code) {
    if (!info16) return 0;
    ExchangeScope exchange(link, ExchangeKind::FirmwareInfo);
    if (!exchange.SendByte(kCmdReadFirmwareInfo, "firmware info request") ||
        !exchange.Receive(std::span<uint8_t>(info16, kFirmwareInfoSize), "firmware info") || !AckRound(exchange))
        return Failed(code);
    return exchange.Succeed();
}

int ExchangeAck(LoaderLink& link, ResultCode* code) {
    ExchangeScope exchange(link, ExchangeKind::Acknowledgement);
    if (!AckRound(exchange)) return Failed(code);
    return exchange.Succeed();
}

int FinishWrite(LoaderLink& link, ResultCode* code) {
    ExchangeScope exchange(link, ExchangeKind::Finish);
    // Finishing the write gets the long timeout.
    if (!exchange.SendByte(kCmdFinishWrite, "finish") || !exchange.ReceiveByteWithin(kAck, kLongAckTimeoutMs))
        return Failed(code);
    return exchange.Succeed();
}

int SendEnd(LoaderLink& link, ResultCode* code) {
    ExchangeScope exchange(link, ExchangeKind::End);
    if (!exchange.SendByte(kCmdEnd, "end command") || !exchange.ReceiveByte(kAck)) return Failed(code);
    return exchange.Succeed();
}

}  // namespace qr5820
