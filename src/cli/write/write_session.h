#pragma once
// One radio's Write in `qr5820 write`: its own updater state, link, front end and interrupt rule, so that
// several run at once sharing nothing but the read-only firmware and the event output.

#include "cli/common/protocol_trace.h"
#include "cli/common/radio_session.h"
#include "cli/write/session_front_end.h"
#include "cli/write/write_events.h"

#include <memory>
#include <string>

namespace qr5820 {

struct SessionSettings {
    std::string port;           // as given: a device path or a port number
    uint32_t entryBaud = 0;     // trial speed to try first; 0: the usual order
    QuestionPolicy policy = QuestionPolicy::AnswerCancel;
    QuestionTerminal terminal;
};

class WriteSession : public RadioSession {
public:
    // prepared: the state with settings and block lists filled, copied for this radio. trace may be null.
    WriteSession(SessionSettings settings, const UpdaterState& prepared, WriteEvents& events, TraceFile* trace,
                 PortTable& table);

    // Runs the Write to its end; safe to call on its own thread.
    WriteResult Run();

    // WriteObserver: the record is on disk before the go-ahead is given.
    bool MayTouchFlash() override;

private:
    void Notice(const std::string& text) override { events_.Notice(port_, text); }
    void StepBegins(const std::string& name) override { events_.Step(port_, name); }

    SessionSettings settings_;
    WriteEvents& events_;
    std::unique_ptr<ProtocolTrace> trace_;
};

}  // namespace qr5820
