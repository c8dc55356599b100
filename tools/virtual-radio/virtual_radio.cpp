#include "virtual-radio/virtual_radio.h"

#include "virtual-radio/loader_session.h"
#include "virtual-radio/radio_uart.h"

#include <iostream>

namespace qr5820::virtual_radio {
namespace {

// How long --once waits for the updater to read the answer to its end command and close the port.
constexpr std::chrono::milliseconds kLastAnswerLimit{1000};

// The options of one session: the command line's, with the faults that the fault file names now.
RadioOptions WithFaultFile(const RadioOptions& options) {
    RadioOptions session = options;
    std::string error;
    if (!options.faultFilePath.empty() && !AddFaultsFromFile(options.faultFilePath, session.faults, error))
        std::cerr << "qr5820-virtual-radio: " << error << "\n";
    return session;
}

}  // namespace

VirtualRadio::VirtualRadio(const RadioOptions& options, PtyLine& line, const StopSignal& stop,
                           Transcript& transcript, Flash& flash, const Presence& presence)
    : options_(options), line_(line), stop_(stop), transcript_(transcript), flash_(flash), presence_(presence) {}

void VirtualRadio::Serve() {
    using Outcome = LoaderSession::Outcome;
    RadioUart uart(line_, stop_, transcript_, presence_, options_.realtime);
    for (;;) {
        if (!line_.WaitUntilOpened()) return;
        transcript_.Log(transcript_.Now(), Event::kPortOpened, "", "none");
        Outcome outcome = Outcome::kEnded;
        // A radio that left or arrived ends its session; the next starts from the loader's idle state.
        while (outcome == Outcome::kEnded || outcome == Outcome::kLeft) {
            uart.Reset(presence_.AnswerBaud());
            const RadioOptions sessionOptions = WithFaultFile(options_);
            LoaderSession session(uart, flash_, sessionOptions, transcript_);
            outcome = session.Run();
            if (outcome == Outcome::kHungUp) line_.Close();
            if (session.Began()) SaveDump();
            if (outcome == Outcome::kHungUp || outcome == Outcome::kStopped) return;
            if (options_.once && session.Began()) {
                if (outcome == Outcome::kEnded) line_.WaitUntilClosed(kLastAnswerLimit);
                return;
            }
        }
        transcript_.Log(transcript_.Now(), Event::kPortClosed, "", "none");
    }
}

bool VirtualRadio::SaveDump() const {
    if (options_.dumpPath.empty()) return true;
    std::string error;
    if (flash_.Save(options_.dumpPath, error)) return true;
    std::cerr << "qr5820-virtual-radio: " << error << "\n";
    return false;
}

}  // namespace qr5820::virtual_radio
