#include "platform/priority.h"

#include <cerrno>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace qr5820 {
namespace {

// A nice-level raise only: a real-time class on a spinning thread can freeze a small machine.
constexpr int kNiceRaise = 5;

id_t ThisThread() { return static_cast<id_t>(syscall(SYS_gettid)); }

}  // namespace

PriorityBoost::PriorityBoost() {
    errno = 0;
    const int current = getpriority(PRIO_PROCESS, ThisThread());
    if (current == -1 && errno != 0) return;
    savedNice_ = current;
    raised_ = setpriority(PRIO_PROCESS, ThisThread(), current - kNiceRaise) == 0;
}

PriorityBoost::~PriorityBoost() {
    if (raised_) setpriority(PRIO_PROCESS, ThisThread(), savedNice_);
}

}  // namespace qr5820
