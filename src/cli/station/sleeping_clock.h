#pragma once
// The station's links sleep where a single write's spin: sixteen slots searching at once would otherwise keep
// both cores of a bench PC busy with the loader's settling waits. Each wait still ends when the tick has moved
// on by its milliseconds, in 1 ms sleeps; on a clock whose sleeps return at once (the test build) that is the
// busy wait it was.

#include "platform/clock.h"

namespace qr5820 {

class SleepingClock final : public Clock {
public:
    explicit SleepingClock(Clock& base) : base_(base) {}

    uint32_t TickCountMs() override { return base_.TickCountMs(); }
    void SleepMs(unsigned ms) override { base_.SleepMs(ms); }
    void SpinMs(unsigned ms) override {
        const uint32_t start = base_.TickCountMs();
        while (base_.TickCountMs() - start < ms) base_.SleepMs(1);
    }
    MinuteSecond LocalMinuteSecond() override { return base_.LocalMinuteSecond(); }

private:
    Clock& base_;
};

}  // namespace qr5820
