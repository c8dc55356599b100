#pragma once
// One radio's reading in `qr5820 info`: its own link, state copy and interrupt rule, so that several radios
// are read at once sharing nothing but the read-only firmware state.

#include "cli/common/radio_session.h"
#include "cli/info/radio_summary.h"
#include "update/radio_survey.h"

#include <cstdint>
#include <functional>
#include <string>

namespace qr5820 {

struct InfoResult {
    std::string port;
    std::string device;   // the device the port names; empty for a number outside the port table
    int exitStatus = 0;
    std::string outcome;  // "read", "canceled", "failed"
    std::string detail;   // why it was not read; empty when it was
    RadioFacts facts;
    RadioSummary summary;  // when read
    double seconds = 0;
};

class InfoSession : public RadioSession {
public:
    // notice: a line of information for the person ("Reading through ...").
    InfoSession(std::string port, uint32_t entryBaud, const UpdaterState& firmware, bool bootCheck,
                std::function<void(const std::string& port, const std::string& text)> notice, PortTable& table);

    // Reads the radio to its end; safe to call on its own thread. Every interrupt cancels: the radio is
    // never touched.
    InfoResult Run();

private:
    void Notice(const std::string& text) override { notice_(port_, text); }

    bool bootCheck_;
    std::function<void(const std::string&, const std::string&)> notice_;
};

}  // namespace qr5820
