#include "platform/clock.h"

#include <thread>

namespace qr5820 {

void Clock::SpinMs(unsigned ms) {
    const uint32_t start = TickCountMs();
    // Unsigned difference: correct across the counter's wrap.
    while (TickCountMs() - start < ms) std::this_thread::yield();
}

}  // namespace qr5820
