#pragma once
// Millisecond ticks, yielding sleeps and the local wall clock, behind an interface so that a link
// can run on a simulated clock (tests and fuzzing drive whole writes without waiting).

#include <cstdint>

namespace qr5820 {

struct MinuteSecond {
    int minute = 0;  // 0..59
    int second = 0;  // 0..59 (a leap second reads 59)
};

class Clock {
public:
    virtual ~Clock() = default;
    // Milliseconds on a monotonic clock; wraps like a 32-bit counter.
    virtual uint32_t TickCountMs() = 0;
    // Gives up the processor for at least ms milliseconds.
    virtual void SleepMs(unsigned ms) = 0;
    // Busy-waits until the tick counter has moved on by at least ms; it neither sleeps nor handles events.
    virtual void SpinMs(unsigned ms);
    virtual MinuteSecond LocalMinuteSecond() = 0;
};

// The system's clock. Stateless, so every link may share it.
Clock& SystemClock();

}  // namespace qr5820
