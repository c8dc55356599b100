/*
 * Supplies the program's Clock on POSIX from the standard steady clock and wall clock, as one
 * instance that every caller shares.
 */
#include "platform/clock.h"

#include <chrono>
#include <ctime>
#include <thread>

namespace qr5820 {
namespace {

class PosixClock final : public Clock {
public:
    uint32_t TickCountMs() override {
        using namespace std::chrono;
        // The count is cut to 32 bits and wraps about every 49.7 days, so only differences between
        // ticks stay meaningful.
        return static_cast<uint32_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
    }

    void SleepMs(unsigned ms) override { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

    MinuteSecond LocalMinuteSecond() override {
        const std::time_t now = std::time(nullptr);
        std::tm local{};
        localtime_r(&now, &local);
        // A leap second (tm_sec 60) is reported as 59.
        return {local.tm_min, local.tm_sec > 59 ? 59 : local.tm_sec};
    }
};

}  // namespace

Clock& SystemClock() {
    static PosixClock clock;
    return clock;
}

}  // namespace qr5820
