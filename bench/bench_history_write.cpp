// What recording costs a write. First the whole `qr5820 write` into a virtual radio, alternately with the
// history and with --no-history, the median of each and their difference; then the calls that sit on a
// write's path, timed in this process on a history file on the same disk: the record created before anything
// is sent, the update right before the first erase and the final update (each a durable commit), and the
// SHA-256 of the embedded firmware. Prints its figures; the target is at most 5 ms on the path.

#include "history/attempt_facts.h"
#include "history/attempt_recorder.h"
#include "resources/embedded_firmware.h"
#include "support/quiet_run.h"
#include "support/virtual_radio_process.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

constexpr int kWriteRuns = 5;      // of each kind
constexpr int kRecorderRuns = 50;
constexpr int kPauseBeforeFirstEraseMs = 100;  // the write's own pause before each erase

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

double MsSince(Clock::time_point start) { return std::chrono::duration<double, std::milli>(Clock::now() - start).count(); }

// `qr5820 write --yes --port PORT` to its end with its output discarded; wall milliseconds, or -1.
double TimedWrite(const std::string& port, const std::string& history, bool withHistory) {
    const qr5820::test::QuietRun run = qr5820::test::RunQuietly(
        {QR5820_PROGRAM, "write", "--yes", "--port", port, withHistory ? "--history=" + history : "--no-history"});
    return run.completed ? run.wallSeconds * 1000 : -1;
}

bool WholeWrites(const fs::path& folder) {
    qr5820::test::VirtualRadioProcess radio({"--entry-baud", "9600"});
    if (!radio.ok()) {
        std::fprintf(stderr, "the virtual radio did not start\n");
        return false;
    }
    std::vector<double> with, without;
    for (int run = 0; run < kWriteRuns; ++run) {
        // Alternately, so that a slow spell of the machine falls on both.
        for (bool withHistory : {run % 2 == 0, run % 2 != 0}) {
            const double ms = TimedWrite(radio.devicePath(), (folder / "writes.sqlite").string(), withHistory);
            if (ms < 0) {
                std::fprintf(stderr, "a write did not complete\n");
                return false;
            }
            (withHistory ? with : without).push_back(ms);
        }
    }
    std::printf("qr5820 write into a virtual radio (not realtime), %d runs each, median wall time:\n", kWriteRuns);
    const auto spread = [](const std::vector<double>& runs) { return *std::max_element(runs.begin(), runs.end()) -
                                                                      *std::min_element(runs.begin(), runs.end()); };
    std::printf("  with the history:  %9.1f ms (spread %.1f ms)\n", Median(with), spread(with));
    std::printf("  --no-history:      %9.1f ms (spread %.1f ms)\n", Median(without), spread(without));
    std::printf("  difference:        %9.1f ms (the whole run: compare it with the spreads)\n",
                Median(with) - Median(without));
    return true;
}

bool RecorderCalls(const fs::path& folder) {
    qr5820::HistoryProblem problem;
    std::unique_ptr<qr5820::HistoryLog> log = qr5820::HistoryLog::Open((folder / "calls.sqlite").string(), problem);
    if (!log) {
        std::fprintf(stderr, "%s\n", qr5820::HistoryProblemText(problem).c_str());
        return false;
    }
    std::vector<double> begin, beforeErase, end, sha;
    for (int run = 0; run < kRecorderRuns; ++run) {
        auto start = Clock::now();
        const std::string digest = qr5820::EmbeddedFirmwareSha256(qr5820::EmbeddedFirmware());
        sha.push_back(MsSince(start));

        qr5820::HistoryRecord base;
        base.imageSha256 = digest;
        qr5820::AttemptRecorder recorder(*log, base);
        start = Clock::now();
        const bool begun = recorder.Begin(problem);
        begin.push_back(MsSince(start));
        // The blocks' progress goes through the writer thread meanwhile, as in a write.
        for (int block = 1; block <= 3; ++block) recorder.OnBlock("main", block, 7936);
        // The go-ahead is recorded while the write pauses before its first erase; what the write waits for
        // is the erase's step.
        recorder.FlashAboutToBeTouched();
        std::this_thread::sleep_for(std::chrono::milliseconds(kPauseBeforeFirstEraseMs));
        start = Clock::now();
        recorder.OnStep("erase sector 11");
        beforeErase.push_back(MsSince(start));
        start = Clock::now();
        const bool ended = recorder.Finish(qr5820::RecordOutcome::Completed, "", problem);
        end.push_back(MsSince(start));
        if (!begun || !ended) {
            std::fprintf(stderr, "%s\n", qr5820::HistoryProblemText(problem).c_str());
            return false;
        }
    }
    std::printf("On a write's path, %d records, median (durable commits on this disk):\n", kRecorderRuns);
    std::printf("  record created (before anything is sent): %6.2f ms\n", Median(begin));
    std::printf("  wait for the update before the first erase: %4.2f ms (written during the write's %d ms pause)\n",
                Median(beforeErase), kPauseBeforeFirstEraseMs);
    std::printf("  final update:                             %6.2f ms\n", Median(end));
    std::printf("  before the first erase and at the end:    %6.2f ms (target: at most 5 ms)\n",
                Median(beforeErase) + Median(end));
    std::printf("  SHA-256 of the embedded firmware (once per command, on a thread of its own): %.2f ms\n",
                Median(sha));
    return true;
}

}  // namespace

int main() {
    char pattern[] = "/tmp/qr5820-bench-history-XXXXXX";
    if (!mkdtemp(pattern)) return 1;
    const fs::path folder = pattern;
    const bool ok = RecorderCalls(folder) && WholeWrites(folder);
    fs::remove_all(folder);
    return ok ? 0 : 1;
}
