#pragma once
// A best-effort raise of the calling thread's scheduling priority (and, where the system has it, the
// least timer slack) for as long as the returned object lives. Failures are ignored: the raise only
// shortens latency. One file per system (linux_priority.cpp, win32_priority.cpp) implements it.

#include <memory>

namespace qr5820 {

class PriorityBoost {
public:
    virtual ~PriorityBoost() = default;  // puts back what the raise changed
};

// Raises the calling thread's priority; the boost may be released on another thread.
std::unique_ptr<PriorityBoost> BoostThreadPriority();

}  // namespace qr5820
