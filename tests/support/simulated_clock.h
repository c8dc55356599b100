#pragma once
// A clock on which nothing waits: sleeps, busy waits and timeouts move simulated time forward at once.

#include "platform/clock.h"

#include <atomic>
#include <cstdint>

namespace qr5820::test {

class SimulatedClock final : public Clock {
public:
    uint32_t TickCountMs() override { return static_cast<uint32_t>(nowMs_.load()); }
    void SleepMs(unsigned ms) override { Advance(ms); }
    void SpinMs(unsigned ms) override { Advance(ms); }
    MinuteSecond LocalMinuteSecond() override { return {59, 59}; }

    void Advance(uint64_t ms) { nowMs_.fetch_add(ms); }
    uint64_t NowMs() const { return nowMs_.load(); }

private:
    std::atomic<uint64_t> nowMs_{0};
};

}  // namespace qr5820::test
