#include "platform/priority.h"

#include <cerrno>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace qr5820 {
namespace {

// A nice-level raise only: a real-time class on a spinning thread can freeze a small machine.
constexpr int kNiceRaise = 5;

}  // namespace

PriorityBoost::PriorityBoost() : thread_(syscall(SYS_gettid)) {
    const id_t thread = static_cast<id_t>(thread_);
    errno = 0;
    const int current = getpriority(PRIO_PROCESS, thread);
    if (current == -1 && errno != 0) return;
    savedNice_ = current;
    raised_ = setpriority(PRIO_PROCESS, thread, current - kNiceRaise) == 0;
}

PriorityBoost::~PriorityBoost() {
    if (raised_) setpriority(PRIO_PROCESS, static_cast<id_t>(thread_), savedNice_);
}

}  // namespace qr5820
