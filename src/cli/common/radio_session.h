#pragma once
// What a write and a reading of one radio share: the port as given and the device it names, the first trial
// speed, the interrupt rule, the notes behind an error's detail line, and the link and updater set up the same
// way. Each radio's session runs on its own thread and shares nothing with another but the read-only firmware.

#include "cli/common/interrupt_rule.h"
#include "cli/common/step_notes.h"
#include "protocol/exchange_observer.h"
#include "platform/port_table.h"
#include "protocol/loader_link.h"
#include "update/updater.h"
#include "update/updater_state.h"
#include "update/write_observer.h"

#include <cstdint>
#include <string>

namespace qr5820 {

class RadioSession : public WriteObserver, public ExchangeObserver {
public:
    // From the interrupt thread.
    InterruptEffect Interrupt() { return rule_.OnInterrupt(InterruptRule::Clock::now()); }
    const std::string& port() const { return port_; }

    // WriteObserver
    void OnStep(const std::string& name) override;
    bool StopRequested() override { return rule_.StopRequested(); }

    // ExchangeObserver: keeps the step's bad answer for the detail line; a trace, when set, hears all.
    void OnTransfer(const WireTransfer& transfer) override;

protected:
    // verb: how the notice at the loader search begins ("Writing", "Reading").
    // table: where a port number is looked up.
    RadioSession(std::string port, uint32_t entryBaud, const UpdaterState& prepared, std::string verb,
                 PortTable& table);

    // One radio's link and updater, listened to by this session. clock: the link's (the station's sleeps
    // where a single write's busy waits spin).
    struct Radio {
        Radio(RadioSession& session, FrontEnd& ui, Clock& clock = SystemClock());
        LoaderLink link;
        Updater updater;
    };

    // A line of information for the person ("Writing through ...").
    virtual void Notice(const std::string& text) = 0;
    // A step begins; after the notes have taken it.
    virtual void StepBegins(const std::string& name) { (void)name; }
    // Every transfer goes on to it as well; null: none.
    void SetTransferListener(ExchangeObserver* listener) { transferListener_ = listener; }

    std::string port_;
    std::string devicePath_;  // the device the port argument names; empty for a number outside the table
    uint32_t entryBaud_;
    UpdaterState state_;
    InterruptRule rule_;
    StepNotes notes_;

private:
    PortTable& table_;
    std::string verb_;
    ExchangeObserver* transferListener_ = nullptr;
};

}  // namespace qr5820
