#pragma once
// The single exchanges with the radio's loader. Each returns 1 for success and 0 for
// failure, and writes a ResultCode through `code` only on failure and only when it is not null.

#include "link/event_pump.h"
#include "protocol/loader_link.h"
#include "protocol/result_code.h"

#include <cstdint>

namespace qr5820 {

int LinkOpen(LoaderLink& link, ResultCode* code);
int LinkClose(LoaderLink& link, ResultCode* code);
int EnterLoader(LoaderLink& link, EventPump& events, ResultCode* code);
int ReadIdentity(LoaderLink& link, uint8_t* identity48, ResultCode* code);
int ReadFirmwareInfo(LoaderLink& link, uint8_t* info16, ResultCode* code);
int ExchangeAck(LoaderLink& link, ResultCode* code);
int SendLinkSeed(LoaderLink& link, ResultCode* code);
int FinishWrite(LoaderLink& link, ResultCode* code);
int SendEnd(LoaderLink& link, ResultCode* code);
// One ACK within the long timeout; the earlier read timeout is restored on every path.
int WaitAckLong(LoaderLink& link);

}  // namespace qr5820
