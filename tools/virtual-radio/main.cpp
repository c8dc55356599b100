// qr5820-virtual-radio: the radio's flash loader on a pseudo-terminal, for tests, the demo and anyone without a
// radio at hand.
#include "virtual-radio/bench_control.h"
#include "virtual-radio/device_link.h"
#include "virtual-radio/flash.h"
#include "virtual-radio/loopback.h"
#include "virtual-radio/options.h"
#include "virtual-radio/pty_line.h"
#include "virtual-radio/stop_signal.h"
#include "virtual-radio/transcript.h"
#include "virtual-radio/vanish_signal.h"
#include "virtual-radio/virtual_radio.h"

#include <signal.h>
#include <sys/prctl.h>

#include <iostream>
#include <memory>
#include <string>

namespace {

constexpr int kExitOk = 0;
constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;

int Fail(int status, const std::string& message) {
    std::cerr << "qr5820-virtual-radio: " << message << "\n";
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace qr5820::virtual_radio;
    Transcript transcript;  // its clock is the program's clock

    RadioOptions options;
    switch (ParseOptions(argc, argv, options, std::cout, std::cerr)) {
        case ParseOutcome::kRun: break;
        case ParseOutcome::kHelpShown: return kExitOk;
        case ParseOutcome::kError: return kExitUsage;
    }

    std::string error;
    Flash flash;
    if (!options.flashInPath.empty() && !flash.Load(options.flashInPath, error)) return Fail(kExitUsage, error);
    if (!options.transcriptPath.empty() && !transcript.Open(options.transcriptPath, error)) {
        return Fail(kExitUsage, error);
    }

    StopSignal stop;
    if (!stop.Ready()) return Fail(kExitFailure, "cannot set up the signal pipe");
    signal(SIGPIPE, SIG_IGN);  // a reader that went away must not kill the radio
    // Wire time is spent in short sleeps; without timer slack they end when the bytes would be through.
    if (options.realtime) prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
    const std::unique_ptr<PtyLine> line = PtyLine::Create(stop, error);
    if (!line) return Fail(kExitFailure, error);
    const VanishSignal vanish(line->MasterDescriptor());

    // The bench: the adapter's link appears once the device is there, and goes with the radio.
    Presence presence(!options.bench.absent, options.entryBaud);
    std::unique_ptr<DeviceLink> link;
    if (!options.bench.linkPath.empty()) {
        if (!(link = DeviceLink::Make(options.bench.linkPath, line->DevicePath(), error)))
            return Fail(kExitUsage, error);
        transcript.Log(transcript.Now(), Event::kLink, options.bench.linkPath, "none");
    }
    std::unique_ptr<BenchControl> control;
    if (!options.bench.controlPath.empty() &&
        !(control = BenchControl::Open(options.bench.controlPath, presence, stop, transcript, error)))
        return Fail(kExitUsage, error);
    std::cout << line->DevicePath() << std::endl;

    if (options.loopback.enabled) {
        Loopback(options, *line, stop, transcript).Serve();
        return kExitOk;
    }
    VirtualRadio radio(options, *line, stop, transcript, flash, presence);
    radio.Serve();
    if (control && control->Pulled()) {
        // The device vanishes at once, its link with it; the flash is what the radio holds after the pull.
        line->Close();
        if (link) link->Remove();
    }
    return radio.SaveDump() ? kExitOk : kExitFailure;
}
