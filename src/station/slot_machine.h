#pragma once
// Where one slot of the station stands, and what it does next: a state machine with no toolkit, no thread
// and no clock, fed with what happened (a device came or went, the person armed or disarmed the slot, an
// attempt at the radio reached a phase or ended) and asked what to do next.
//
// The rules a bench lives by:
// - nothing is written that was not armed: a device present when the station started is left alone (never
//   opened) until it leaves, unless the station was told to include it; a disarmed slot sends nothing;
// - each arrival is written at most once: after an attempt (done, failed or refused) the slot waits until the
//   radio leaves, either with its adapter or, where the adapter stays, by a whole search round in silence;
// - once the station stops arming, no new attempt starts; one that runs goes on to its end.

#include <string>

namespace qr5820 {

enum class SlotState {
    Empty,        // no device in the slot
    Searching,    // looking for a radio's loader, quietly, round after round
    Identifying,  // a loader answered: reading what the radio is, and deciding
    Erasing,
    Writing,      // with a percentage
    Verifying,
    Done,         // written; waits for the radio to leave
    Failed,       // the write or the reading failed; waits for the radio to leave
    Refused,      // the policy said no; waits for the radio to leave
    Disarmed,     // by the person, or because the station stops
    Waiting,      // present when the station started: left alone until it leaves
    Ignored,      // no serial device, or not an adapter the station may use
};

// "searching", "writing", "waiting for the radio to leave", ...
const char* SlotStateName(SlotState state);

enum class SlotAction {
    Wait,     // nothing until something happens
    Search,   // a search round for a new radio; when one answers: identify, decide, write or refuse
    Recheck,  // a search round to see whether the radio dealt with is still there; nothing is written
};

class SlotMachine {
public:
    // A device in the slot: atStart, it was there when the station started (left alone unless included).
    void Appeared(bool atStart, bool includePresent);
    void Vanished();
    // Not a slot for radios; why: "not a serial device".
    void Ignore();

    void Arm();
    void Disarm();
    // The station stops: nothing new starts; what runs ends on its own.
    void StopArming();

    // What an attempt reports, in order.
    void Identifying();
    void Phase(SlotState phase);  // Erasing, Writing, Verifying
    // The attempt is over: Done, Failed or Refused. The slot then waits for the radio to leave.
    void Ended(SlotState outcome);
    // Stopped before the flash was touched (disarmed, the station stopped, the device went away): as if it
    // had not begun.
    void Canceled();
    // The radio dealt with has left where its adapter stays: a whole search round went unanswered, or
    // another radio answered in its place.
    void Left();

    SlotState State() const;
    SlotAction Next() const;
    // An attempt is past its search: identifying or writing.
    bool Busy() const { return stage_ != Stage::None; }
    bool Armed() const { return armed_; }

private:
    enum class Stage { None, Identifying, Erasing, Writing, Verifying };
    enum class Leave { No, UntilRemoved, UntilSilent };

    bool present_ = false;
    bool ignored_ = false;
    bool armed_ = true;
    bool stopping_ = false;
    Leave awaitLeave_ = Leave::No;
    Stage stage_ = Stage::None;
    SlotState ended_ = SlotState::Empty;  // Done, Failed or Refused while the radio has not left
};

}  // namespace qr5820
