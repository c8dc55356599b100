#include "platform/priority.h"

#include <cerrno>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace qr5820 {
namespace {

// A nice-level raise only: a real-time class on a spinning thread can freeze a small machine.
constexpr int kNiceRaise = 5;
// The least timer slack: a short sleep of the raised thread (the pause after each block) ends on time
// instead of up to the default 50 us late.
constexpr unsigned long kTimerSlackNs = 1;

// The nice level of one thread, named by its kernel id so that it can be put back from any thread.
class NiceBoost final : public PriorityBoost {
public:
    NiceBoost() : thread_(static_cast<id_t>(syscall(SYS_gettid))) {
        errno = 0;
        const int current = getpriority(PRIO_PROCESS, thread_);
        if (current == -1 && errno != 0) return;
        savedNice_ = current;
        raised_ = setpriority(PRIO_PROCESS, thread_, current - kNiceRaise) == 0;
        const int slack = prctl(PR_GET_TIMERSLACK, 0, 0, 0, 0);
        if (slack > 0 && prctl(PR_SET_TIMERSLACK, kTimerSlackNs, 0, 0, 0) == 0) savedTimerSlackNs_ = slack;
    }

    ~NiceBoost() override {
        if (raised_) setpriority(PRIO_PROCESS, thread_, savedNice_);
        if (savedTimerSlackNs_ > 0) prctl(PR_SET_TIMERSLACK, static_cast<unsigned long>(savedTimerSlackNs_), 0, 0, 0);
    }

private:
    id_t thread_;
    int savedNice_ = 0;
    bool raised_ = false;
    int savedTimerSlackNs_ = 0;  // 0: unchanged
};

}  // namespace

std::unique_ptr<PriorityBoost> BoostThreadPriority() { return std::make_unique<NiceBoost>(); }

}  // namespace qr5820
