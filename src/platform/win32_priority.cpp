#include "platform/priority.h"

#include <windows.h>

namespace qr5820 {
namespace {

// The highest normal thread priority only: the real-time class on a spinning thread can freeze a small machine.
class ThreadPriorityBoost final : public PriorityBoost {
public:
    ThreadPriorityBoost() : thread_(GetCurrentThreadId()) {
        const int current = GetThreadPriority(GetCurrentThread());
        if (current == THREAD_PRIORITY_ERROR_RETURN) return;
        savedPriority_ = current;
        raised_ = SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_HIGHEST) != 0;
    }

    // A held raise may end on another thread than the one it raised.
    ~ThreadPriorityBoost() override {
        if (!raised_) return;
        const HANDLE thread = OpenThread(THREAD_SET_INFORMATION, FALSE, thread_);
        if (!thread) return;
        SetThreadPriority(thread, savedPriority_);
        CloseHandle(thread);
    }

private:
    DWORD thread_;
    int savedPriority_ = 0;
    bool raised_ = false;
};

}  // namespace

std::unique_ptr<PriorityBoost> BoostThreadPriority() { return std::make_unique<ThreadPriorityBoost>(); }

}  // namespace qr5820
