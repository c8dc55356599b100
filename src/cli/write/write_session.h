#pragma once
// One radio's Write in `qr5820 write`: its own updater state, link, front end and interrupt rule, so that
// several run at once sharing nothing but the read-only firmware and the event output.

#include "cli/common/interrupt_rule.h"
#include "cli/common/protocol_trace.h"
#include "cli/common/step_notes.h"
#include "cli/write/session_front_end.h"
#include "cli/write/write_events.h"
#include "protocol/result_code.h"
#include "update/updater_state.h"
#include "update/write_observer.h"

#include <memory>
#include <string>

namespace qr5820 {

struct SessionSettings {
    std::string port;           // as given: a device path or a port number
    uint32_t entryBaud = 0;     // trial speed to try first; 0: the usual order
    QuestionPolicy policy = QuestionPolicy::AnswerCancel;
    QuestionTerminal terminal;
};

class WriteSession : public WriteObserver, public LinkTracer {
public:
    // prepared: the state with settings and block lists filled, copied for this radio. trace may be null.
    WriteSession(SessionSettings settings, const UpdaterState& prepared, WriteEvents& events, TraceFile* trace);

    // Runs the Write to its end; safe to call on its own thread.
    WriteResult Run();
    // From the interrupt thread.
    InterruptEffect Interrupt() { return rule_.OnInterrupt(InterruptRule::Clock::now()); }
    const std::string& port() const { return settings_.port; }

    // WriteObserver
    void OnStep(const std::string& name) override;
    void OnBlock(const char* transfer, int number, int count) override { notes_.OnBlock(transfer, number, count); }
    bool MayTouchFlash() override { return rule_.MayTouchFlash(); }
    bool StopRequested() override { return rule_.StopRequested(); }

    // LinkTracer: keeps the step's bad answer for the detail line, and feeds the trace file.
    void OnSent(const SerialPort& port, const uint8_t* bytes, size_t count, bool keyed) override;
    void OnReceived(const SerialPort& port, const uint8_t* bytes, size_t count, size_t wanted) override;

private:
    SessionSettings settings_;
    std::string devicePath_;  // the device the port argument names; empty for a number outside the table
    UpdaterState state_;
    WriteEvents& events_;
    std::unique_ptr<ProtocolTrace> trace_;
    InterruptRule rule_;

    StepNotes notes_;
};

}  // namespace qr5820
