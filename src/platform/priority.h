#pragma once
// A best-effort raise of the calling thread's scheduling priority (and, where the system has it, the
// least timer slack) for the length of a scope. Failures are ignored: the raise only shortens latency.

namespace qr5820 {

class PriorityBoost {
public:
    PriorityBoost();
    ~PriorityBoost();
    PriorityBoost(const PriorityBoost&) = delete;
    PriorityBoost& operator=(const PriorityBoost&) = delete;

private:
    long thread_ = 0;
    int savedNice_ = 0;
    bool raised_ = false;
    int savedTimerSlackNs_ = 0;  // 0: unchanged
};

}  // namespace qr5820
