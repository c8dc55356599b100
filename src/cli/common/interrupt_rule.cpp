/*
 * Each rule runs under the one mutex, so the first of OnInterrupt, CancelBeforeFlash or
 * MayTouchFlash to take the lock decides whether a Write cancels or enters the flash phase.
 */
#include "cli/common/interrupt_rule.h"

namespace qr5820 {

InterruptEffect InterruptRule::OnInterrupt(Clock::time_point now) {
    std::lock_guard lock(mutex_);
    if (phase_ == Phase::Ended || stop_) return InterruptEffect::None;
    if (phase_ == Phase::BeforeFlash) {
        stop_ = true;
        return InterruptEffect::Cancel;
    }
    // A warning older than kAbandonWindow only renews itself: interrupts at 0 s and 5 s both warn,
    // while interrupts at 0 s and 2 s abandon.
    if (warned_ && now - warnedAt_ <= kAbandonWindow) {
        stop_ = true;
        return InterruptEffect::Abandon;
    }
    warned_ = true;
    warnedAt_ = now;
    return InterruptEffect::Warn;
}

bool InterruptRule::CancelBeforeFlash() {
    std::lock_guard lock(mutex_);
    if (phase_ != Phase::BeforeFlash || stop_) return false;
    stop_ = true;
    return true;
}

bool InterruptRule::MayTouchFlash() {
    std::lock_guard lock(mutex_);
    if (stop_) return false;
    phase_ = Phase::Flash;
    return true;
}

bool InterruptRule::StopRequested() const {
    std::lock_guard lock(mutex_);
    return stop_;
}

void InterruptRule::Finished() {
    std::lock_guard lock(mutex_);
    phase_ = Phase::Ended;
}

}  // namespace qr5820
