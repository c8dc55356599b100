/*
 * Runs one slot: the constructor starts a thread that loops in Run, asks the slot machine for its
 * next action, and either waits on the condition variable or runs a StationAttempt with the lock
 * released. The command's threads (Appeared, Vanished, Arm, Disarm, Finish) change the machine
 * under the same mutex and wake that loop. The attempt reports back through the AttemptListener
 * methods, which fill the fields a SlotView is built from and pass events on to the views. Apply
 * turns each result into machine changes, retry times and tally counts.
 */
#include "cli/station/station_slot.h"

#include "cli/terminal/progress_display.h"

namespace qr5820 {
namespace {

using namespace std::chrono_literals;
using Kind = AttemptResult::Kind;

// A radio still in its loader after its attempt is looked at again after this; a port that would not open
// is tried again after the other. Both are waits on the slot's own events, which end them early.
constexpr auto kRecheckPause = 2s;
constexpr auto kOpenRetryPause = 3s;
// A search round that ends sooner than this (a line that refuses its settings at once) is not repeated
// before it has passed, so that nothing spins.
constexpr auto kShortestRound = 2s;

bool StartsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

}  // namespace

// thread_ is the last member, so Run starts only after every other member exists; the context is
// held by reference and must outlive the slot.
StationSlot::StationSlot(std::string name, std::string port, std::string key, const SlotContext& context)
    : name_(std::move(name)),
      port_(std::move(port)),
      key_(std::move(key)),
      context_(context),
      rememberedBaud_(context.entrySpeed),
      thread_([this] { Run(); }) {}

// Finish cancels an attempt only before its flash is touched, so join may wait for a write that is
// already flashing to reach its end.
StationSlot::~StationSlot() {
    Finish();
    if (thread_.joinable()) thread_.join();
}

// Clearing retryAt_ lets a new device be tried at once instead of waiting out a pause set for the
// one before it.
void StationSlot::Appeared(bool atStart) {
    std::lock_guard lock(mutex_);
    machine_.Appeared(atStart, context_.includePresent);
    outcome_.clear();
    retryAt_ = {};
    ChangedLocked();
    changed_.notify_all();
}

void StationSlot::Vanished() {
    std::lock_guard lock(mutex_);
    machine_.Vanished();
    CancelAttempt();
    retryAt_ = {};
    ChangedLocked();
    changed_.notify_all();
}

void StationSlot::Ignore(const std::string& why) {
    std::lock_guard lock(mutex_);
    machine_.Ignore();
    outcome_ = why;
    ChangedLocked();
}

// The lock is released before Arm or Disarm, which take the same non-recursive mutex themselves.
void StationSlot::Toggle() {
    bool armed;
    {
        std::lock_guard lock(mutex_);
        armed = machine_.Armed();
    }
    armed ? Disarm() : Arm();
}

void StationSlot::Arm() {
    std::lock_guard lock(mutex_);
    machine_.Arm();
    ChangedLocked();
    changed_.notify_all();
}

void StationSlot::Disarm() {
    std::lock_guard lock(mutex_);
    machine_.Disarm();
    CancelAttempt();
    ChangedLocked();
}

// True only when an attempt runs, could not be canceled before its flash, and the machine is busy.
bool StationSlot::StopArming() {
    std::lock_guard lock(mutex_);
    machine_.StopArming();
    const bool canceled = attempt_ && attempt_->CancelBeforeFlash();
    ChangedLocked();
    return attempt_ && !canceled && machine_.Busy();
}

// Taken under the lock so that Run cannot reset the attempt in the meantime; with no attempt,
// nothing happens.
InterruptEffect StationSlot::Interrupt() {
    std::lock_guard lock(mutex_);
    return attempt_ ? attempt_->Interrupt() : InterruptEffect::None;
}

bool StationSlot::Idle() const {
    std::lock_guard lock(mutex_);
    return !attempt_;
}

void StationSlot::Finish() {
    std::lock_guard lock(mutex_);
    finishing_ = true;
    CancelAttempt();
    changed_.notify_all();
}

SlotView StationSlot::View() const {
    std::lock_guard lock(mutex_);
    return ViewLocked();
}

// Only while the flash is untouched; a write goes on to its end whatever happens to the slot meanwhile.
void StationSlot::CancelAttempt() {
    // The result is dropped here; StopArming is the caller that needs to know whether the cancel
    // took effect.
    if (attempt_) (void)attempt_->CancelBeforeFlash();
}

// Each attempt starts at rememberedBaud_, the entry speed until a radio has answered somewhere.
AttemptSettings StationSlot::Settings() const {
    return AttemptSettings{name_, port_, rememberedBaud_, context_.policy, context_.uncheckedHoldersOk};
}

void StationSlot::Run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        // Checked on every pass, so Finish ends the loop as soon as no attempt runs.
        if (finishing_) return;
        const SlotAction action = machine_.Next();
        if (action == SlotAction::Wait) {
            // Woken by the notify_all in Appeared, Vanished, Arm and Finish; a spurious wake only
            // asks the machine again.
            changed_.wait(lock);
            continue;
        }
        // The default retryAt_ lies in the past, so it means no pause; a pending pause waits on
        // the same variable, so any event ends it early.
        if (std::chrono::steady_clock::now() < retryAt_) {
            changed_.wait_until(lock, retryAt_);
            continue;
        }
        // Only a search for a new radio is recorded; otherwise the attempt rechecks the identity
        // kept from the last ended attempt.
        const bool newRadio = action == SlotAction::Search;
        AttemptListener& listener = *this;
        attempt_ = std::make_unique<StationAttempt>(Settings(), context_.prepared, listener, context_.table,
                                                    context_.clock,
                                                    newRadio ? context_.recording : nullptr);
        StationAttempt& attempt = *attempt_;
        const auto roundStart = std::chrono::steady_clock::now();
        // Unlocked so that the listener callbacks, which take mutex_, can run; attempt stays valid
        // because only this thread resets attempt_.
        lock.unlock();
        const AttemptResult result = newRadio ? attempt.Search() : attempt.Recheck(identity_);
        lock.lock();
        attempt_.reset();
        // A round that got no answer repeats no sooner than 2 s after it began: one that ended
        // after 0.5 s waits another 1.5 s, one that took 5 s repeats at once.
        if (result.kind == Kind::NoAnswer) retryAt_ = roundStart + kShortestRound;
        Apply(action, result);
        // Outside the slot's lock: the station asks every slot whether it is idle under its own.
        lock.unlock();
        // attempt_ is already reset, so the callback sees this slot as idle.
        if (context_.attemptEnded) context_.attemptEnded();
        lock.lock();
    }
}

void StationSlot::Apply(SlotAction action, const AttemptResult& result) {
    // Any speed at which a loader answered is kept, even when the attempt then failed.
    if (result.loaderBaud != 0) rememberedBaud_ = result.loaderBaud;
    switch (result.kind) {
        case Kind::NoAnswer:
        case Kind::OtherRadio:
            // In a search, no answer only means no radio yet; in a recheck it means the radio
            // dealt with has left.
            if (action == SlotAction::Recheck) {
                machine_.Left();
                ChangedLocked();
            }
            return;
        case Kind::StillThere:
            // The last radio is still in its loader, so it is rechecked after the pause.
            retryAt_ = std::chrono::steady_clock::now() + kRecheckPause;
            return;
        case Kind::CannotOpen:
            retryAt_ = std::chrono::steady_clock::now() + kOpenRetryPause;
            // Reported only when the message changes, so a port that fails the same way every 3 s
            // does not flood the views.
            if (outcome_ != result.message) {
                outcome_ = result.message;
                ChangedLocked();
            }
            return;
        case Kind::Canceled:
            // Counted only while the machine is busy; a canceled end only lowers the running
            // count.
            if (machine_.Busy()) context_.tally.Ended("canceled");
            machine_.Canceled();
            ChangedLocked();
            return;
        case Kind::Refused:
        case Kind::Completed:
        case Kind::Failed:
        case Kind::Abandoned:
            Ended(result);
            return;
    }
}

// The state is set before the view is taken, Detail goes before Result, and Totals follows the
// tally's count of this end.
void StationSlot::Ended(const AttemptResult& result) {
    identity_ = result.identity;
    outcome_ = result.message;
    // Abandoned and Failed both show as Failed.
    machine_.Ended(result.kind == Kind::Completed ? SlotState::Done
                   : result.kind == Kind::Refused ? SlotState::Refused
                                                  : SlotState::Failed);
    const SlotView view = ViewLocked();
    const AttemptEnd end = EndOf(result);
    if (!result.detail.empty()) context_.events.Detail(view, result.detail);
    context_.events.Result(view, end);
    context_.tally.Ended(end.outcome);
    context_.events.Changed(view);
    context_.events.Totals(context_.tally.Totals());
}

SlotView StationSlot::ViewLocked() const {
    SlotView view;
    view.slot = name_;
    view.port = port_;
    view.key = key_;
    view.state = machine_.State();
    view.model = model_;
    view.before = before_;
    view.after = after_;
    view.outcome = outcome_;
    if (view.state == SlotState::Writing) {
        view.position = position_;
        view.maximum = maximum_;
        // Before the first block, since is now, so elapsed is about 0.
        const auto since = writeStarted_.value_or(std::chrono::steady_clock::now());
        const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
        view.bytesPerSecond = ProgressDisplay::BytesPerSecond(position_, elapsed);
    }
    return view;
}

void StationSlot::ChangedLocked() const { context_.events.Changed(ViewLocked()); }

// Clears what the previous radio left and counts this attempt as running, which the tally ends in
// Ended or in Apply's Canceled case.
void StationSlot::RadioAnswered() {
    std::lock_guard lock(mutex_);
    machine_.Identifying();
    model_.clear();
    before_.clear();
    after_.clear();
    outcome_.clear();
    context_.tally.Began();
    ChangedLocked();
    context_.events.Totals(context_.tally.Totals());
}

void StationSlot::Decided(const PolicyDecision& decision) {
    std::lock_guard lock(mutex_);
    model_ = decision.model;
    before_ = decision.before;
    // A decision not to write leaves after empty.
    after_ = decision.write ? decision.after : std::string();
    ChangedLocked();
}

void StationSlot::StepBegins(const std::string& step) {
    std::lock_guard lock(mutex_);
    const SlotState before = machine_.State();
    // Only these two step names change the phase; Changed follows Step only when the phase moved.
    if (StartsWith(step, "erase sector")) machine_.Phase(SlotState::Erasing);
    else if (step == "checksum check") machine_.Phase(SlotState::Verifying);
    const SlotView view = ViewLocked();
    context_.events.Step(view, step);
    if (view.state != before) context_.events.Changed(view);
}

void StationSlot::Box(const std::string& title, const std::string& text, BoxIcon icon) {
    std::lock_guard lock(mutex_);
    context_.events.Message(ViewLocked(), title, text, icon);
}

// A new range restarts the position and the rate's start; no event is sent until the first block.
void StationSlot::ProgressRange(int maximum) {
    std::lock_guard lock(mutex_);
    maximum_ = maximum;
    position_ = 0;
    writeStarted_.reset();
}

void StationSlot::Progress(int blocks) {
    std::lock_guard lock(mutex_);
    // The rate counts from the first block: the erases before it send none.
    if (!writeStarted_) writeStarted_ = std::chrono::steady_clock::now();
    position_ = blocks;
    // The first block moves the machine to Writing and announces it once; later blocks only send
    // Progress.
    if (machine_.State() != SlotState::Writing) {
        machine_.Phase(SlotState::Writing);
        ChangedLocked();
    }
    context_.events.Progress(ViewLocked());
}

}  // namespace qr5820
