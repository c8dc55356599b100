#pragma once
// One slot of the station on a thread of its own: its state machine (station/slot_machine.h), the attempts
// it runs at its port one after another, and what it tells the views. The command's threads tell it what
// happened (a device came or went, a key, an interrupt); it decides nothing else of theirs, and one slot's
// failure never touches another.

#include "cli/station/station_attempt.h"
#include "cli/station/station_events.h"
#include "cli/station/station_tally.h"
#include "station/slot_machine.h"

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace qr5820 {

// What every slot of a station shares; read-only but for the events and the tally.
struct SlotContext {
    const UpdaterState& prepared;
    WritePolicy policy;
    bool includePresent = false;
    uint32_t entrySpeed = 0;  // the trial speed tried first until a radio answers
    bool uncheckedHoldersOk = false;
    StationEvents& events;
    StationTally& tally;
    PortTable& table;
    Clock& clock;
    const AttemptRecording* recording = nullptr;  // where attempts at new radios are recorded; null: nowhere
    std::function<void()> attemptEnded;  // after each attempt, for the command that waits for the last one
};

class StationSlot final : private AttemptListener {
public:
    // key: the key that arms and disarms it ("" for none).
    StationSlot(std::string name, std::string port, std::string key, const SlotContext& context);
    ~StationSlot() override;
    StationSlot(const StationSlot&) = delete;
    StationSlot& operator=(const StationSlot&) = delete;

    // The device in the slot appeared (atStart: it was there when the station started), left, or is none
    // the station may use (why).
    void Appeared(bool atStart);
    void Vanished();
    void Ignore(const std::string& why);

    void Toggle();  // a key: arms a disarmed slot, disarms an armed one
    void Arm();
    void Disarm();
    // The station stops arming. True when a write goes on to its end here.
    bool StopArming();
    // A later interrupt: the write command's rule for the attempt that runs.
    InterruptEffect Interrupt();
    // No attempt runs.
    bool Idle() const;
    // Ends the thread once idle.
    void Finish();

    const std::string& Name() const { return name_; }
    const std::string& Key() const { return key_; }
    SlotView View() const;

private:
    void Run();
    AttemptSettings Settings() const;
    void Apply(SlotAction action, const AttemptResult& result);
    void Ended(const AttemptResult& result);
    void CancelAttempt();
    SlotView ViewLocked() const;
    void ChangedLocked() const;

    // AttemptListener
    void RadioAnswered() override;
    void Decided(const PolicyDecision& decision) override;
    void StepBegins(const std::string& step) override;
    void Box(const std::string& title, const std::string& text, BoxIcon icon) override;
    void ProgressRange(int maximum) override;
    void Progress(int blocks) override;

    const std::string name_;
    const std::string port_;
    const std::string key_;
    const SlotContext& context_;

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    SlotMachine machine_;
    std::unique_ptr<StationAttempt> attempt_;  // the running one, for a cancel or an interrupt
    bool finishing_ = false;
    std::chrono::steady_clock::time_point retryAt_{};  // no attempt before this (a port that would not open)
    uint32_t rememberedBaud_;                          // where the slot's last radio answered
    RadioIdentity identity_{};                         // of the radio dealt with, for the rechecks
    std::string model_, before_, after_, outcome_;
    int position_ = 0;
    int maximum_ = 0;
    std::optional<std::chrono::steady_clock::time_point> writeStarted_;  // the first block's report
    std::thread thread_;
};

}  // namespace qr5820
