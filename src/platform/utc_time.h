#pragma once
// The wall clock in UTC, for records that must compare across processes and hosts (unlike Clock's ticks).

#include <cstdint>

namespace qr5820 {

// Milliseconds since 1970-01-01 00:00 UTC.
int64_t UtcNowMs();

}  // namespace qr5820
