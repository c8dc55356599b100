// Times whole WriteMain operations against the virtual radio and prints:
// - without wire-time simulation: the updater's own time per block beyond its 2 ms pause, and its CPU
//   time per block during the block transfer (the median over stretches of 256 blocks, so that a burst
//   of the machine's own noise does not decide the figure, and over the whole transfer);
// - in realtime mode at 230400 baud: the measured time per block over the wire-time model, and where
//   the time beyond the model goes.
//   bench_write [fast|realtime]   (default: both)

#include "platform/priority.h"
#include "protocol/speed_codes.h"
#include "support/test_firmware.h"
#include "support/virtual_radio_process.h"
#include "update/speed_defaults.h"
#include "update/updater.h"
#include "update/write_operation.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <poll.h>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace qr5820 {
namespace {

using Clock = std::chrono::steady_clock;

constexpr double kBlockSleepMs = 2.0;
constexpr double kBitsPerByte = 11.0;  // start, 8 data, 2 stop
// The Write runs at the default High speed (230400 baud).
constexpr double kBaud = BaudForSpeedCode(kDefaultHighSpeedCode);
constexpr int kFullFrameBytes = 135;
constexpr int kLastFrameBytes = 119;
constexpr int kSampleEveryBlocks = 256;

double CpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

struct Sample {
    int position;
    Clock::time_point time;
    double cpu;
};

// Samples wall and process CPU time at the first progress position, every 256 blocks and at the last.
class TimingFrontEnd : public FrontEnd {
public:
    BoxAnswer ShowMessageBox(const std::string& text, const std::string&, BoxIcon, BoxButtons) override {
        lastBox = text;
        return BoxAnswer::Ok;
    }
    void SetProgressRange(int maximum) override { range = maximum; }
    void SetProgressPosition(int position) override {
        if (position % kSampleEveryBlocks == 0 || position == range) samples.push_back({position, Clock::now(), CpuSeconds()});
    }
    void LockControls(bool) override {}
    void UnlockControls(bool) override {}

    int range = -1;
    std::vector<Sample> samples;
    std::string lastBox;
};

struct Measurement {
    bool completed = false;
    int blocks = 0;
    double transferSeconds = 0;
    double transferCpuSeconds = 0;
    double medianCpuPerBlock = 0;  // over the stretches between samples
    double leastCpuPerBlock = 0;
};

Measurement MeasureWriteMain(const std::vector<std::string>& radioOptions) {
    Measurement m;
    test::VirtualRadioProcess radio(radioOptions);
    if (!radio.ok()) {
        std::fprintf(stderr, "the virtual radio did not start\n");
        return m;
    }
    const auto firmware = test::TestFirmware::Full();
    UpdaterState state = firmware.State();
    state.highSpeedCode = kDefaultHighSpeedCode;
    LoaderLink link;
    link.SetPortPath(radio.devicePath());
    TimingFrontEnd ui;
    Updater updater(state, link, ui);
    m.completed = OnWrite(updater).outcome == WriteOutcome::Completed;
    if (!m.completed || ui.samples.size() < 2) {
        std::fprintf(stderr, "the write did not complete: %s\n", ui.lastBox.c_str());
        m.completed = false;
        return m;
    }
    const Sample& first = ui.samples.front();
    const Sample& last = ui.samples.back();
    m.blocks = static_cast<int>(state.mainBlocks.size());
    m.transferSeconds = std::chrono::duration<double>(last.time - first.time).count();
    m.transferCpuSeconds = last.cpu - first.cpu;
    std::vector<double> perBlock;
    for (size_t i = 1; i < ui.samples.size(); ++i)
        perBlock.push_back((ui.samples[i].cpu - ui.samples[i - 1].cpu) /
                           (ui.samples[i].position - ui.samples[i - 1].position));
    m.medianCpuPerBlock = Median(perBlock);
    m.leastCpuPerBlock = *std::min_element(perBlock.begin(), perBlock.end());
    return m;
}

// How late the pause after a block ends, on a thread that holds the read priority as a transfer does.
double SleepOvershootUs() {
    constexpr int kSleeps = 200;
    const std::unique_ptr<PriorityBoost> boost = BoostThreadPriority();
    const auto start = Clock::now();
    for (int i = 0; i < kSleeps; ++i) SystemClock().SleepMs(static_cast<unsigned>(kBlockSleepMs));
    const double us = std::chrono::duration<double, std::micro>(Clock::now() - start).count();
    return us / kSleeps - kBlockSleepMs * 1000;
}

// How long after a byte is written a thread that has waited for it in poll() as long as a frame
// takes on the wire gets to run: the machine's own wake-up time, paid once per block by the updater
// waiting for an acknowledgement. The writer wakes early and spins to its moment, as the realtime
// radio does.
double WakeUpAfterFrameWaitUs() {
    constexpr int kRounds = 200;
    const auto frameWait = std::chrono::microseconds(static_cast<int>(kFullFrameBytes * kBitsPerByte / kBaud * 1e6));
    int fds[2];
    if (pipe(fds) != 0) return -1;
    std::atomic<int64_t> writtenAt{0};
    std::thread writer([&] {
        for (int i = 0; i < kRounds; ++i) {
            const auto due = Clock::now() + frameWait;
            std::this_thread::sleep_until(due - std::chrono::microseconds(200));
            while (Clock::now() < due) {
            }
            writtenAt = Clock::now().time_since_epoch().count();
            const char byte = 1;
            if (write(fds[1], &byte, 1) != 1) return;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));  // the reader's turn
        }
    });
    std::vector<double> latencies;
    const std::unique_ptr<PriorityBoost> boost = BoostThreadPriority();
    for (int i = 0; i < kRounds; ++i) {
        pollfd fd{fds[0], POLLIN, 0};
        poll(&fd, 1, -1);
        const int64_t now = Clock::now().time_since_epoch().count();
        char byte;
        if (read(fds[0], &byte, 1) != 1) break;
        latencies.push_back(std::chrono::duration<double, std::micro>(Clock::duration(now - writtenAt)).count());
    }
    writer.join();
    close(fds[0]);
    close(fds[1]);
    return Median(latencies);
}

bool RunFast() {
    const Measurement fast = MeasureWriteMain({"--entry-baud", "9600"});
    if (!fast.completed) return false;
    const double perBlockMs = fast.transferSeconds * 1000.0 / fast.blocks;
    std::printf("WriteMain, no wire-time simulation: %d blocks in %.2f s\n", fast.blocks, fast.transferSeconds);
    std::printf("  time per block: %.3f ms, of which beyond the %.0f ms pause: %.3f ms\n", perBlockMs, kBlockSleepMs,
                perBlockMs - kBlockSleepMs);
    std::printf("  updater CPU per block during the transfer: median %.1f us (least %.1f us) over stretches of %d "
                "blocks, %.1f us over the whole transfer\n",
                fast.medianCpuPerBlock * 1e6, fast.leastCpuPerBlock * 1e6, kSampleEveryBlocks,
                fast.transferCpuSeconds * 1e6 / fast.blocks);
    return true;
}

bool RunRealtime() {
    const Measurement real = MeasureWriteMain({"--entry-baud", "9600", "--realtime"});
    if (!real.completed) return false;
    // Each frame and its one-byte answer cross the wire, then the updater pauses.
    const double wireSeconds =
        ((real.blocks - 1) * (kFullFrameBytes + 1) + (kLastFrameBytes + 1)) * kBitsPerByte / kBaud +
        real.blocks * kBlockSleepMs / 1000.0;
    std::printf("WriteMain, realtime at 230400 baud: transfer %.2f s, wire-time model %.2f s, ratio %.3f\n",
                real.transferSeconds, wireSeconds, real.transferSeconds / wireSeconds);
    // Beyond the model, per block: the updater's CPU, how late its pause ends, how late the machine lets it
    // run once the acknowledgement is there; the rest is the virtual radio's.
    const double excessUs = (real.transferSeconds - wireSeconds) * 1e6 / real.blocks;
    const double cpuUs = real.medianCpuPerBlock * 1e6;
    const double overshootUs = SleepOvershootUs();
    const double wakeUpUs = WakeUpAfterFrameWaitUs();
    std::printf("  beyond the model per block: %.0f us = the updater's CPU %.0f us + its late pause %.0f us + "
                "the machine's wake-up after a frame-long wait %.0f us + the virtual radio's %.0f us\n",
                excessUs, cpuUs, overshootUs, wakeUpUs, excessUs - cpuUs - overshootUs - wakeUpUs);
    return true;
}

}  // namespace
}  // namespace qr5820

int main(int argc, char** argv) {
    const char* phase = argc > 1 ? argv[1] : "";
    const bool fast = std::strcmp(phase, "realtime") != 0;
    const bool realtime = std::strcmp(phase, "fast") != 0;
    if (fast && !qr5820::RunFast()) return 1;
    if (realtime && !qr5820::RunRealtime()) return 1;
    return 0;
}
