#pragma once
// The opening, closing and reading exchanges with the radio's loader. Each returns 1 for success and 0 for
// failure, and writes a ResultCode through `code` only on failure and only when it is not null.

#include "protocol/loader_link.h"
#include "protocol/result_code.h"

#include <cstdint>

namespace qr5820 {

[[nodiscard]] int LinkOpen(LoaderLink& link, ResultCode* code);
[[nodiscard]] int LinkClose(LoaderLink& link, ResultCode* code);
[[nodiscard]] int EnterLoader(LoaderLink& link, ResultCode* code);
// The identity record, then the link seed and an ACK round; the link key is derived from both.
[[nodiscard]] int ReadIdentity(LoaderLink& link, uint8_t* identity48, ResultCode* code);
[[nodiscard]] int ReadFirmwareInfo(LoaderLink& link, uint8_t* info16, ResultCode* code);
[[nodiscard]] int ExchangeAck(LoaderLink& link, ResultCode* code);
// The finish command, answered within the long timeout.
[[nodiscard]] int FinishWrite(LoaderLink& link, ResultCode* code);
[[nodiscard]] int SendEnd(LoaderLink& link, ResultCode* code);

}  // namespace qr5820
