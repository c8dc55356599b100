#include "protocol/primitives.h"

#include "protocol/protocol_constants.h"

namespace qr5820 {

int LinkOpen(LoaderLink& link, ResultCode* code) {
    if (!link.SetOpen(1)) {
        SetResult(code, ResultPortOpenFailed);
        return 0;
    }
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

int EnterLoader(LoaderLink& link, EventPump& events, ResultCode* code) {
    events.PumpOneMessage();
    if (link.Connect() != 0) {
        SetResult(code, ResultLoaderNotFound);
        return 0;
    }
    return 1;
}

int ReadIdentity(LoaderLink& link, uint8_t* identity48, ResultCode* code) {
    if (!identity48) return 0;
    if (!link.WriteByte(kCmdReadIdentity) || !link.Read(identity48, kIdentitySize)) {
        SetResult(code, ResultNoResponse);
        return 0;
    }
    link.LinkClock().SleepMs(kIdentitySeedSleepMs);
    if (!SendLinkSeed(link, code)) return 0;
    if (!ExchangeAck(link, code)) return 0;
    link.DeriveLinkKey(identity48);
    return 1;
}

int ReadFirmwareInfo(LoaderLink& link, uint8_t* info16, ResultCode* code) {
    if (!info16) return 0;
    if (!link.WriteByte(kCmdReadFirmwareInfo) || !link.Read(info16, kFirmwareInfoSize)) {
        SetResult(code, ResultNoResponse);
        return 0;
    }
    return ExchangeAck(link, code);
}

int ExchangeAck(LoaderLink& link, ResultCode* code) {
    uint8_t answer = 0;
    if (link.WriteByte(kAck) && link.Read(&answer, 1) && answer == kAck) return 1;
    SetResult(code, ResultNoResponse);
    return 0;
}

int SendLinkSeed(LoaderLink& link, ResultCode* code) {
    if (link.WriteLinkSeed() == 1) return 1;
    SetResult(code, ResultNoResponse);
    return 0;
}

int FinishWrite(LoaderLink& link, ResultCode* code) {
    if (link.WriteByte(kCmdFinishWrite) && WaitAckLong(link)) return 1;
    SetResult(code, ResultNoResponse);
    return 0;
}

int SendEnd(LoaderLink& link, ResultCode* code) {
    uint8_t answer = 0;
    if (link.WriteByte(kCmdEnd) && link.Read(&answer, 1) && answer == kAck) return 1;
    SetResult(code, ResultNoResponse);
    return 0;
}

int WaitAckLong(LoaderLink& link) {
    const int savedTimeout = link.GetReadTimeout();
    link.SetReadTimeout(kLongAckTimeoutMs);
    uint8_t answer = 0;
    const int got = link.Read(&answer, 1);
    link.SetReadTimeout(savedTimeout);
    return got && answer == kAck ? 1 : 0;
}

}  // namespace qr5820
