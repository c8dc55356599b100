// The test build of qr5820 runs on the no-pause clock: defined here, the platform's SystemClock() is
// not linked in, and everything else is the program as users get it.

#include "support/no_pause_clock.h"

namespace qr5820 {

Clock& SystemClock() {
    static test::NoPauseClock clock;
    return clock;
}

}  // namespace qr5820
