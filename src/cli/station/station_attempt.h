#pragma once
// One attempt of a station's slot at a radio: a quiet search round at the slot's port; when a loader answers,
// the radio's reading (the first exchanges of a Write, nothing changed), the policy's decision, and the Write
// itself or the refusal. Nobody is asked: a question of the Write is answered as the decision already did.
// A recheck is the same search and reading, to see whether the radio dealt with is still there; it never
// writes. Each attempt runs on its slot's thread with its own state, link and interrupt rule.

#include "cli/common/radio_session.h"
#include "cli/common/session_records.h"
#include "cli/station/station_events.h"
#include "station/write_policy.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

namespace qr5820 {

using RadioIdentity = std::array<uint8_t, 48>;

// What the attempt tells its slot as it goes, on the slot's thread or a worker's.
class AttemptListener {
public:
    virtual ~AttemptListener() = default;
    virtual void RadioAnswered() = 0;
    virtual void Decided(const PolicyDecision& decision) = 0;
    // A step after the radio answered.
    virtual void StepBegins(const std::string& step) = 0;
    virtual void Box(const std::string& title, const std::string& text, BoxIcon icon) = 0;
    virtual void ProgressRange(int maximum) = 0;
    virtual void Progress(int blocks) = 0;
};

struct AttemptSettings {
    std::string slot;
    std::string port;         // what is opened
    uint32_t firstBaud = 0;   // the trial speed tried first: where the slot's last radio answered
    WritePolicy policy;
    bool uncheckedHoldersOk = false;  // other users' programs that could not be checked do not stop it
};

// Where the attempts at new radios are recorded: the history, and what all the station's records share.
struct AttemptRecording {
    HistoryLog& log;
    RecordTemplate shared;
};

struct AttemptResult {
    enum class Kind {
        NoAnswer,    // a whole search round in silence
        CannotOpen,  // the port would not open, or another program holds it
        Canceled,    // stopped before the flash was touched
        StillThere,  // recheck: the same radio answered
        OtherRadio,  // recheck: another radio answered
        Refused,
        Completed,
        Failed,
        Abandoned,
    };
    Kind kind = Kind::NoAnswer;
    uint32_t loaderBaud = 0;  // where the loader answered
    RadioIdentity identity{};
    std::string message;      // the closing message, the refusal's reason, or why the port would not open
    std::string detail;       // the detail line under a failure
    double seconds = 0;
};

class StationAttempt : public RadioSession {
public:
    // recording: where an attempt at a new radio is recorded, from the moment its loader answers; null: nowhere.
    StationAttempt(const AttemptSettings& settings, const UpdaterState& prepared, AttemptListener& listener,
                   PortTable& table, Clock& clock, const AttemptRecording* recording);

    AttemptResult Search();
    AttemptResult Recheck(const RadioIdentity& known);

    // From any thread: stops the attempt if the flash is untouched; true when it did.
    bool CancelBeforeFlash() { return rule_.CancelBeforeFlash(); }

    // WriteObserver: the first erase waits for the record to say so on disk.
    bool MayTouchFlash() override;

private:
    class Answers;

    // The quiet search and the reading; Read when a radio answered and was read.
    SurveyReport Survey(Radio& radio, RadioFacts& facts, bool newRadio);
    AttemptResult Unanswered(const SurveyReport& report);
    AttemptResult Write(Radio& radio, AttemptResult result);
    AttemptResult Finish(AttemptResult result);
    // A loader answered at a new radio: its record begins. False when it cannot be kept (recordProblem_ says why).
    void BeginRecording();
    void Notice(const std::string&) override {}  // a station's search is quiet
    void StepBegins(const std::string& name) override;

    AttemptSettings settings_;
    AttemptListener& listener_;
    Clock& clock_;
    const AttemptRecording* recording_;
    std::string recordProblem_;  // the record of this attempt could not be made: nothing is written
    bool newRadio_ = false;
    bool answered_ = false;    // a loader answered and its identity was asked for
    std::string heldDetail_;   // another program holds the port
    std::chrono::steady_clock::time_point started_;
};

// The attempt's end as scripts and the history read it: outcome "completed", "failed", "abandoned",
// "refused" or "canceled", the exit status `qr5820 write` would have given for the radio, why.
AttemptEnd EndOf(const AttemptResult& result);

}  // namespace qr5820
