#include "platform/clock.h"

#include <chrono>
#include <ctime>
#include <thread>

namespace qr5820 {

uint32_t TickCountMs() {
    using namespace std::chrono;
    return static_cast<uint32_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

void SleepMs(unsigned ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

MinuteSecond LocalMinuteSecond() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return {local.tm_min, local.tm_sec > 59 ? 59 : local.tm_sec};
}

}  // namespace qr5820
