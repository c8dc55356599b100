// Writes the embedded firmware with `qr5820 write` into one virtual radio, then into eight at once (one
// process, eight --port options), the radios in realtime mode so that every byte costs its wire time.
// Prints both wall times, their ratio (eight at once should take hardly longer than one) and the
// updater's CPU time per radio.

#include "support/quiet_run.h"
#include "support/virtual_radio_process.h"

#include <cstdlib>
#include <filesystem>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

using Run = qr5820::test::QuietRun;

// Runs `qr5820 write --yes --port ...` with its output discarded.
Run WriteAll(const std::vector<std::string>& ports) {
    std::vector<std::string> args = {QR5820_PROGRAM, "write", "--yes"};
    for (const auto& port : ports) {
        args.push_back("--port");
        args.push_back(port);
    }
    return qr5820::test::RunQuietly(std::move(args));
}

Run WriteRadios(int count) {
    std::vector<std::unique_ptr<qr5820::test::VirtualRadioProcess>> radios;
    std::vector<std::string> ports;
    for (int i = 0; i < count; ++i) {
        radios.push_back(std::make_unique<qr5820::test::VirtualRadioProcess>(
            std::vector<std::string>{"--entry-baud", "9600", "--realtime"}));
        if (!radios.back()->ok()) {
            std::fprintf(stderr, "virtual radio %d did not start\n", i + 1);
            return {};
        }
        ports.push_back(radios.back()->devicePath());
    }
    return WriteAll(ports);
}

}  // namespace

int main() {
    constexpr int kMany = 8;
    // The writes' records go to a history of the bench's own, not the user's.
    char folder[] = "/tmp/qr5820-bench-radios-XXXXXX";
    if (!mkdtemp(folder)) return 1;
    const std::unique_ptr<char, void (*)(char*)> removed(folder, [](char* path) { std::filesystem::remove_all(path); });
    setenv("QR5820_HISTORY", (std::string(folder) + "/history.sqlite").c_str(), 1);
    std::printf("qr5820 write, embedded firmware, speed code 5 (230400 baud), radios in realtime mode\n");
    const Run one = WriteRadios(1);
    if (!one.completed) {
        std::fprintf(stderr, "the write into one radio did not complete\n");
        return 1;
    }
    std::printf("  one radio:          %7.2f s wall, updater CPU %.2f s\n", one.wallSeconds, one.cpuSeconds);
    const Run many = WriteRadios(kMany);
    if (!many.completed) {
        std::fprintf(stderr, "the write into %d radios at once did not complete on every radio\n", kMany);
        return 1;
    }
    std::printf("  %d radios at once:   %7.2f s wall, updater CPU %.2f s = %.2f s per radio\n", kMany,
                many.wallSeconds, many.cpuSeconds, many.cpuSeconds / kMany);
    std::printf("  ratio (%d at once / one): %.3f (target: at most 1.05)\n", kMany, many.wallSeconds / one.wallSeconds);
    return 0;
}
