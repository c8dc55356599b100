// From process start to a usable main window: qr5820-updater is started with a virtual radio's
// port in its port table, and the time until it reports its window painted (banner closed, port
// list filled) is taken over several runs. Prints the figures; never passes or fails on time.

#include "support/virtual_radio_process.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr int kRuns = 10;
constexpr int kReadyTimeoutMs = 20000;

// Milliseconds until the program wrote its ready line; negative when it did not.
double TimeToReady() {
    int pipeFds[2];
    if (pipe(pipeFds) != 0) return -1;
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = fork();
    if (child == 0) {
        close(pipeFds[0]);
        // The toolkit's start-up chatter would bury the figures.
        if (const int quiet = open("/dev/null", O_WRONLY); quiet >= 0) dup2(quiet, STDERR_FILENO);
        setenv("QR5820_READY_FD", std::to_string(pipeFds[1]).c_str(), 1);
        execl(QR5820_UPDATER, QR5820_UPDATER, static_cast<char*>(nullptr));
        _exit(127);
    }
    close(pipeFds[1]);
    pollfd ready{pipeFds[0], POLLIN, 0};
    char line[16] = {};
    const bool ok = poll(&ready, 1, kReadyTimeoutMs) == 1 && read(pipeFds[0], line, sizeof line - 1) > 0;
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    close(pipeFds[0]);
    return ok && std::string(line).rfind("ready", 0) == 0 ? ms : -1;
}

}  // namespace

int main() {
    qr5820::test::VirtualRadioProcess radio({});
    if (!radio.ok()) {
        std::fprintf(stderr, "bench_desktop_startup: the virtual radio did not start\n");
        return 1;
    }
    setenv("QR5820_PORTS", radio.devicePath().c_str(), 1);
    // Offscreen unless the caller chose a platform (e.g. xcb under xvfb-run).
    setenv("QT_QPA_PLATFORM", "offscreen", 0);

    std::vector<double> times;
    for (int run = 0; run < kRuns; ++run) {
        const double ms = TimeToReady();
        if (ms < 0) {
            std::fprintf(stderr, "bench_desktop_startup: run %d never became ready\n", run + 1);
            return 1;
        }
        times.push_back(ms);
    }
    std::sort(times.begin(), times.end());
    std::printf("desktop start to usable window (%s, %d runs, radio port %s in the table):\n",
                std::getenv("QT_QPA_PLATFORM"), kRuns, radio.devicePath().c_str());
    std::printf("  median %.1f ms   fastest %.1f ms   slowest %.1f ms\n", times[times.size() / 2], times.front(),
                times.back());
    return 0;
}
