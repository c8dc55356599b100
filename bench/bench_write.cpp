// Times whole WriteMain operations against the virtual radio and prints:
// - without wire-time simulation: the updater's own time per block beyond its 2 ms sleep, its CPU
//   time per block during the block transfer, and its CPU time as a share of the whole operation's
//   wall time (which includes the busy waits of the loader entry and the speed change);
// - in realtime mode at 230400 baud: the measured time per block over the wire-time model.

#include "platform/priority.h"
#include "support/test_firmware.h"
#include "support/virtual_radio_process.h"
#include "update/updater.h"
#include "update/write_operation.h"

#include <chrono>
#include <cstdio>
#include <sys/resource.h>
#include <vector>

namespace qr5820 {
namespace {

using Clock = std::chrono::steady_clock;

constexpr double kBlockSleepMs = 2.0;
constexpr double kBitsPerByte = 11.0;  // start, 8 data, 2 stop
constexpr int kFullFrameBytes = 135;
constexpr int kLastFrameBytes = 119;

double CpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Times the block transfer, in wall and in process CPU time: from the first progress position to the last.
class TimingFrontEnd : public FrontEnd {
public:
    BoxAnswer ShowMessageBox(const std::string& text, const std::string&, BoxIcon, BoxButtons) override {
        lastBox = text;
        return BoxAnswer::Ok;
    }
    void SetProgressRange(int) override {}
    void SetProgressPosition(int position) override {
        if (position == 0) {
            first = Clock::now();
            firstCpu = CpuSeconds();
        }
        if (position > 0) {
            last = Clock::now();
            lastCpu = CpuSeconds();
        }
    }
    void LockControls(bool) override {}
    void UnlockControls(bool) override {}

    Clock::time_point first, last;
    double firstCpu = 0, lastCpu = 0;
    std::string lastBox;
};

struct Measurement {
    bool completed = false;
    double transferSeconds = 0;
    double wallSeconds = 0;
    double cpuSeconds = 0;
    double transferCpuSeconds = 0;
    int blocks = 0;
};

Measurement MeasureWriteMain(const std::vector<std::string>& radioOptions, int speedCode) {
    Measurement m;
    test::VirtualRadioProcess radio(radioOptions);
    if (!radio.ok()) {
        std::fprintf(stderr, "the virtual radio did not start\n");
        return m;
    }
    const auto firmware = test::TestFirmware::Full();
    UpdaterState state = firmware.State();
    state.highSpeedCode = speedCode;
    LoaderLink link;
    link.SetPortPath(radio.devicePath());
    TimingFrontEnd ui;
    Updater updater(state, link, ui);

    const double cpuBefore = CpuSeconds();
    const auto start = Clock::now();
    m.completed = OnWrite(updater).outcome == WriteOutcome::Completed;
    m.wallSeconds = std::chrono::duration<double>(Clock::now() - start).count();
    m.cpuSeconds = CpuSeconds() - cpuBefore;
    m.transferSeconds = std::chrono::duration<double>(ui.last - ui.first).count();
    m.transferCpuSeconds = ui.lastCpu - ui.firstCpu;
    m.blocks = static_cast<int>(state.mainBlocks.size());
    if (!m.completed) std::fprintf(stderr, "the write did not complete: %s\n", ui.lastBox.c_str());
    return m;
}

// How late the pause after a block ends, on a thread that holds the read priority as a transfer does.
double SleepOvershootMs() {
    constexpr int kSleeps = 200;
    PriorityBoost boost;
    const auto start = Clock::now();
    for (int i = 0; i < kSleeps; ++i) SystemClock().SleepMs(static_cast<unsigned>(kBlockSleepMs));
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    return ms / kSleeps - kBlockSleepMs;
}

}  // namespace
}  // namespace qr5820

int main() {
    using namespace qr5820;
    const Measurement fast = MeasureWriteMain({"--entry-baud", "9600"}, 5);
    if (!fast.completed) return 1;
    const double perBlockMs = fast.transferSeconds * 1000.0 / fast.blocks;
    std::printf("WriteMain, no wire-time simulation: %d blocks in %.2f s (whole operation %.2f s)\n", fast.blocks,
                fast.transferSeconds, fast.wallSeconds);
    std::printf("  time per block: %.3f ms, of which beyond the %.0f ms sleep: %.3f ms\n", perBlockMs, kBlockSleepMs,
                perBlockMs - kBlockSleepMs);
    std::printf("  updater CPU per block during the transfer: %.1f us\n", fast.transferCpuSeconds * 1e6 / fast.blocks);
    std::printf("  updater CPU time: %.2f s = %.1f %% of the whole operation's wall time\n", fast.cpuSeconds,
                100.0 * fast.cpuSeconds / fast.wallSeconds);

    constexpr double kBaud = 230400;
    const Measurement real = MeasureWriteMain({"--entry-baud", "9600", "--realtime"}, 5);
    if (!real.completed) return 1;
    // Each frame and its one-byte answer cross the wire, then the updater sleeps.
    const double wireSeconds =
        ((real.blocks - 1) * (kFullFrameBytes + 1) + (kLastFrameBytes + 1)) * kBitsPerByte / kBaud +
        real.blocks * kBlockSleepMs / 1000.0;
    std::printf("WriteMain, realtime at 230400 baud: transfer %.2f s, wire-time model %.2f s, ratio %.3f\n",
                real.transferSeconds, wireSeconds, real.transferSeconds / wireSeconds);
    // Of the time per block beyond the model, the updater's part is its CPU per block and how late its
    // pause ends; the rest is the virtual radio's (its own wire-time sleeps, reading, answering).
    const double excessUs = (real.transferSeconds - wireSeconds) * 1e6 / real.blocks;
    const double cpuUs = fast.transferCpuSeconds * 1e6 / fast.blocks;
    const double overshootUs = SleepOvershootMs() * 1e3;
    std::printf("  beyond the model per block: %.0f us; the updater's CPU %.0f us and late pause %.0f us, "
                "the rest %.0f us the virtual radio's\n",
                excessUs, cpuUs, overshootUs, excessUs - cpuUs - overshootUs);
    return 0;
}
