#pragma once
// What a write and a reading of one radio share: the port as given and the device it names, the first trial
// speed, the interrupt rule, the notes behind an error's detail line, and the link and updater set up the same
// way. Each radio's session runs on its own thread and shares nothing with another but the read-only firmware.

#include "cli/common/interrupt_rule.h"
#include "cli/common/step_notes.h"
#include "history/attempt_recorder.h"
#include "history/recording_front_end.h"
#include "protocol/exchange_observer.h"
#include "platform/port_table.h"
#include "protocol/loader_link.h"
#include "update/updater.h"
#include "update/updater_state.h"
#include "update/write_observer.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

namespace qr5820 {

class RadioSession : public WriteObserver, public ExchangeObserver {
public:
    // From the interrupt thread.
    InterruptEffect Interrupt() { return rule_.OnInterrupt(InterruptRule::Clock::now()); }
    const std::string& port() const { return port_; }
    const std::string& device() const { return devicePath_; }

    // Keeps this radio's attempt in the history: `base` says who and with which firmware (its digest still
    // being computed); the port is the session's own. Without it nothing is recorded.
    void RecordIn(HistoryLog& log, HistoryRecord base, std::shared_future<std::string> imageSha256);
    // Commits the running record before anything is sent; false with the problem when it cannot be.
    [[nodiscard]] bool BeginRecord(HistoryProblem& problem);
    // Ends a begun record of an attempt that did not start after all.
    void AbandonRecord(const std::string& why);

    // WriteObserver
    void OnStep(const std::string& name) override;
    void OnBlock(const char* transfer, int number, int count) override;
    bool StopRequested() override { return rule_.StopRequested(); }

    // ExchangeObserver: keeps the step's bad answer for the detail line; a trace, when set, hears all; the
    // record hears every exchange.
    void OnTransfer(const WireTransfer& transfer) override;
    void OnExchange(const ExchangeReport& report) override;

    // The end command went out to the loader (answered or not): only then was the loader told to end.
    bool EndSent() const { return endSent_; }

protected:
    // verb: how the notice at the loader search begins ("Writing", "Reading").
    // table: where a port number is looked up.
    RadioSession(std::string port, uint32_t entryBaud, const UpdaterState& prepared, std::string verb,
                 PortTable& table);

    // One radio's link and updater, listened to by this session; its boxes reach the record too. clock: the
    // link's (the station's sleeps where a single write's busy waits spin).
    struct Radio {
        Radio(RadioSession& session, FrontEnd& shown, Clock& clock = SystemClock());
        LoaderLink link;
        RecordingFrontEnd ui;
        Updater updater;
    };

    // The detail line after a failure of the protocol, naming a device that went away as the cause.
    std::string FailureDetail(const Radio& radio, ResultCode code) const;

    // A line of information for the person ("Writing through ...").
    virtual void Notice(const std::string& text) = 0;
    // A step begins; after the notes have taken it.
    virtual void StepBegins(const std::string& name) { (void)name; }
    // Every transfer goes on to it as well; null: none.
    void SetTransferListener(ExchangeObserver* listener) { transferListener_ = listener; }
    // The record's end; a record that cannot be ended is told on stderr.
    void FinishRecord(RecordOutcome outcome, const std::string& detail);
    // The go-ahead for the first erase is given: the record says so on disk before the erase goes out.
    void RecordFlashTouched();

    std::string port_;
    std::string devicePath_;  // the device the port argument names; empty for a number outside the table
    uint32_t entryBaud_;
    UpdaterState state_;
    InterruptRule rule_;
    StepNotes notes_;
    std::unique_ptr<AttemptRecorder> recorder_;  // null: no history

private:
    PortTable& table_;
    std::string verb_;
    ExchangeObserver* transferListener_ = nullptr;
    std::atomic<bool> endSent_{false};
};

}  // namespace qr5820
