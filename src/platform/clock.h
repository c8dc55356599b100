#pragma once
// Millisecond ticks, yielding sleeps and the local wall clock.

#include <cstdint>

namespace qr5820 {

// Milliseconds on a monotonic clock; wraps like a 32-bit counter.
uint32_t TickCountMs();

// Gives up the processor for at least ms milliseconds.
void SleepMs(unsigned ms);

struct MinuteSecond {
    int minute = 0;  // 0..59
    int second = 0;  // 0..59 (a leap second reads 59)
};

MinuteSecond LocalMinuteSecond();

}  // namespace qr5820
