/*
 * Holds one slot's flags: presence, ignored, armed, stopping, a leave mode, the running attempt's
 * stage and the last outcome. Event methods only set these flags. State and Next derive everything
 * from them in a fixed order of priority: ignored, running stage, disarmed, absent, then the leave
 * mode. Next returns Search only for a present, armed and idle slot with no wait pending, and
 * returns Recheck while waiting in silence after an attempt.
 */
#include "station/slot_machine.h"

namespace qr5820 {

const char* SlotStateName(SlotState state) {
    switch (state) {
        case SlotState::Empty: return "empty";
        case SlotState::Searching: return "searching";
        case SlotState::Identifying: return "identifying";
        case SlotState::Erasing: return "erasing";
        case SlotState::Writing: return "writing";
        case SlotState::Verifying: return "verifying";
        case SlotState::Done: return "done";
        case SlotState::Failed: return "failed";
        case SlotState::Refused: return "refused";
        case SlotState::Disarmed: return "disarmed";
        case SlotState::Waiting: return "waiting for the radio to leave";
        case SlotState::Ignored: return "ignored";
    }
    // Covers a value outside the enumerators.
    return "empty";
}

void SlotMachine::Appeared(bool atStart, bool includePresent) {
    present_ = true;
    ignored_ = false;
    ended_ = SlotState::Empty;
    // A device present at start and not included waits until it is removed; any other arrival can
    // be searched at once.
    awaitLeave_ = atStart && !includePresent ? Leave::UntilRemoved : Leave::No;
}

void SlotMachine::Vanished() {
    present_ = false;
    ignored_ = false;
    awaitLeave_ = Leave::No;
    ended_ = SlotState::Empty;
}

void SlotMachine::Ignore() {
    present_ = true;
    ignored_ = true;
}

void SlotMachine::Arm() {
    // After StopArming, Arm has no effect, and nothing clears `stopping_`.
    if (!stopping_) armed_ = true;
}

void SlotMachine::Disarm() { armed_ = false; }

void SlotMachine::StopArming() {
    stopping_ = true;
    armed_ = false;
}

void SlotMachine::Identifying() { stage_ = Stage::Identifying; }

// Any other state leaves the stage unchanged.
void SlotMachine::Phase(SlotState phase) {
    switch (phase) {
        case SlotState::Erasing: stage_ = Stage::Erasing; break;
        case SlotState::Writing: stage_ = Stage::Writing; break;
        case SlotState::Verifying: stage_ = Stage::Verifying; break;
        default: break;
    }
}

// If the device vanished during the attempt, Vanished already reset the leave mode. The outcome is
// still stored, but State reports Empty while the device is absent.
void SlotMachine::Ended(SlotState outcome) {
    stage_ = Stage::None;
    ended_ = outcome;
    // A radio whose adapter went during the attempt has left already.
    if (present_) awaitLeave_ = Leave::UntilSilent;
}

void SlotMachine::Canceled() { stage_ = Stage::None; }

void SlotMachine::Left() {
    // Only a silence wait ends here; a wait for removal ends only with Vanished.
    if (awaitLeave_ != Leave::UntilSilent) return;
    awaitLeave_ = Leave::No;
    ended_ = SlotState::Empty;
}

SlotState SlotMachine::State() const {
    if (ignored_) return SlotState::Ignored;
    // A running stage outranks a disarmed slot, so disarming mid-attempt still shows the phase.
    switch (stage_) {
        case Stage::Identifying: return SlotState::Identifying;
        case Stage::Erasing: return SlotState::Erasing;
        case Stage::Writing: return SlotState::Writing;
        case Stage::Verifying: return SlotState::Verifying;
        case Stage::None: break;
    }
    if (!armed_) return SlotState::Disarmed;
    if (!present_) return SlotState::Empty;
    if (awaitLeave_ == Leave::UntilRemoved) return SlotState::Waiting;
    if (awaitLeave_ == Leave::UntilSilent) return ended_;
    return SlotState::Searching;
}

SlotAction SlotMachine::Next() const {
    // A busy slot gets Wait, so a second attempt never starts while one is running.
    if (ignored_ || !present_ || stage_ != Stage::None || !armed_) return SlotAction::Wait;
    switch (awaitLeave_) {
        case Leave::UntilRemoved: return SlotAction::Wait;
        case Leave::UntilSilent: return SlotAction::Recheck;
        case Leave::No: return SlotAction::Search;
    }
    return SlotAction::Wait;
}

}  // namespace qr5820
