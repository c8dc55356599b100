/*
 * Reads the system wall clock as milliseconds since the Unix epoch.
 */
#include "platform/utc_time.h"

#include <chrono>

namespace qr5820 {

int64_t UtcNowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

}  // namespace qr5820
