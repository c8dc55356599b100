#pragma once
// The system's ticks and local time, with sleeps that return at once. Most of a whole write against the
// virtual radio is the pauses a real radio needs (2 ms after each of 7936 blocks, 100 ms after each erase);
// tests whose point is not time run on this clock and still send every byte. Busy waits stay real.

#include "platform/clock.h"

namespace qr5820::test {

class NoPauseClock final : public Clock {
public:
    uint32_t TickCountMs() override;
    void SleepMs(unsigned ms) override;
    MinuteSecond LocalMinuteSecond() override;
};

}  // namespace qr5820::test
