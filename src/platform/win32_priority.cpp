#include "platform/priority.h"

#include <windows.h>

namespace qr5820 {

// The highest normal thread priority only: the real-time class on a spinning thread can freeze a small machine.
// savedNice_ holds the thread priority to put back, thread_ the thread's id.
PriorityBoost::PriorityBoost() : thread_(static_cast<long>(GetCurrentThreadId())) {
    const int current = GetThreadPriority(GetCurrentThread());
    if (current == THREAD_PRIORITY_ERROR_RETURN) return;
    savedNice_ = current;
    raised_ = SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_HIGHEST) != 0;
}

// A held raise may end on another thread than the one it raised.
PriorityBoost::~PriorityBoost() {
    if (!raised_) return;
    const HANDLE thread = OpenThread(THREAD_SET_INFORMATION, FALSE, static_cast<DWORD>(thread_));
    if (!thread) return;
    SetThreadPriority(thread, savedNice_);
    CloseHandle(thread);
}

}  // namespace qr5820
