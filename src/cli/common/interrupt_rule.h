#pragma once
// What an interrupt (SIGINT, SIGTERM, SIGHUP) means to one running Write:
// - before the first erase: cancel at once;
// - while the flash is written: go on, warn, and abandon on a second interrupt within kAbandonWindow;
// - after the Write has ended: nothing.
// Called from the interrupt thread and from the Write's own threads; all state is behind one lock.

#include <chrono>
#include <mutex>

namespace qr5820 {

// What an interrupt while the flash is written says, once for all the Writes it concerns.
inline constexpr const char* kFlashBeingWrittenText =
    "The radio's flash is being written; stopping now leaves it without working firmware. "
    "Interrupt again within 3 s to abandon the write.";

enum class InterruptEffect {
    None,     // the Write has ended or was already stopped
    Cancel,   // the flash is untouched: the Write stops at once
    Warn,     // the flash is being written: it goes on; tell why and how to abandon
    Abandon,  // second interrupt within the window: stop after the block in flight
};

class InterruptRule {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::seconds kAbandonWindow{3};

    InterruptEffect OnInterrupt(Clock::time_point now);
    // Stops the Write only while the flash is untouched (a station that stops arming, a slot disarmed or
    // gone); true when it did. A Write in the flash phase goes on, and its interrupts keep their count.
    bool CancelBeforeFlash();
    // Just before the first erase: false when a cancel is pending; otherwise the flash phase begins.
    bool MayTouchFlash();
    bool StopRequested() const;
    // An interrupt has stopped or is stopping this Write.
    bool Interrupted() const { return StopRequested(); }
    void Finished();

private:
    enum class Phase { BeforeFlash, Flash, Ended };

    mutable std::mutex mutex_;
    Phase phase_ = Phase::BeforeFlash;
    bool stop_ = false;
    bool warned_ = false;
    Clock::time_point warnedAt_{};
};

}  // namespace qr5820
