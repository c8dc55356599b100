/*
 * Implements NoPauseClock with the steady clock's milliseconds and local time. SleepMs does
 * nothing, so code under test pays for no pause.
 */
#include "support/no_pause_clock.h"

#include <chrono>
#include <ctime>

namespace qr5820::test {

uint32_t NoPauseClock::TickCountMs() {
    using namespace std::chrono;
    return static_cast<uint32_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

void NoPauseClock::SleepMs(unsigned) {}

MinuteSecond NoPauseClock::LocalMinuteSecond() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // Clamps a leap second (tm_sec of 60) to 59.
    return {local.tm_min, local.tm_sec > 59 ? 59 : local.tm_sec};
}

}  // namespace qr5820::test
