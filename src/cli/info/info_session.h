#pragma once
// One radio's reading in `qr5820 info`: its own link, state copy and interrupt rule, so that several radios
// are read at once sharing nothing but the read-only firmware state.

#include "cli/common/interrupt_rule.h"
#include "cli/common/step_notes.h"
#include "cli/info/radio_summary.h"
#include "link/link_tracer.h"
#include "update/radio_survey.h"
#include "update/updater_state.h"
#include "update/write_observer.h"

#include <cstdint>
#include <functional>
#include <string>

namespace qr5820 {

struct InfoResult {
    std::string port;
    int exitStatus = 0;
    std::string outcome;  // "read", "canceled", "failed"
    std::string detail;   // why it was not read; empty when it was
    RadioFacts facts;
    RadioSummary summary;  // when read
    double seconds = 0;
};

class InfoSession : public WriteObserver, public LinkTracer {
public:
    // notice: a line of information for the person ("Reading through ...").
    InfoSession(std::string port, uint32_t entryBaud, const UpdaterState& firmware, bool bootCheck,
                std::function<void(const std::string& port, const std::string& text)> notice);

    // Reads the radio to its end; safe to call on its own thread.
    InfoResult Run();
    // From the interrupt thread: every interrupt cancels, the radio is never touched.
    InterruptEffect Interrupt() { return rule_.OnInterrupt(InterruptRule::Clock::now()); }

    // WriteObserver
    void OnStep(const std::string& name) override;
    bool StopRequested() override { return rule_.StopRequested(); }

    // LinkTracer: keeps the step's bad answer for the detail line.
    void OnSent(const SerialPort&, const uint8_t*, size_t, bool) override {}
    void OnReceived(const SerialPort&, const uint8_t* bytes, size_t count, size_t wanted) override {
        notes_.OnReceived(bytes, count, wanted);
    }

private:
    std::string port_;
    std::string devicePath_;
    uint32_t entryBaud_;
    UpdaterState state_;
    bool bootCheck_;
    std::function<void(const std::string&, const std::string&)> notice_;
    InterruptRule rule_;
    StepNotes notes_;
};

}  // namespace qr5820
