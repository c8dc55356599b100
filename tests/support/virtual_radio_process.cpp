/*
 * Runs the virtual radio emulator as a child whose standard output is piped back, and takes its
 * first output line as the device path. Stop, or the destructor, ends the child with SIGTERM, and
 * with SIGKILL if it does not exit in time.
 */
#include "support/virtual_radio_process.h"

#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace qr5820::test {
namespace {

constexpr int kStartTimeoutMs = 5000;
constexpr int kStopTimeoutMs = 5000;

}  // namespace

VirtualRadioProcess::VirtualRadioProcess(const std::vector<std::string>& options) {
    int out[2];
    // O_CLOEXEC keeps both pipe ends from passing through exec; dup2 gives the child an
    // inheritable copy as its stdout.
    if (pipe2(out, O_CLOEXEC) != 0) return;
    std::vector<std::string> args = {QR5820_VIRTUAL_RADIO};
    args.insert(args.end(), options.begin(), options.end());
    pid_ = fork();
    if (pid_ == 0) {
        dup2(out[1], STDOUT_FILENO);
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        // This line is reached only when execv fails; _exit skips the atexit handlers and static
        // destructors inherited from the test process.
        _exit(127);
    }
    // The parent closes its write end so that read returns 0 once the child exits, which ends the
    // loop early.
    close(out[1]);
    if (pid_ < 0) {
        close(out[0]);
        return;
    }
    std::string line;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kStartTimeoutMs);
    while (line.find('\n') == std::string::npos) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        pollfd pfd{out[0], POLLIN, 0};
        if (left.count() <= 0 || poll(&pfd, 1, static_cast<int>(left.count())) <= 0) break;
        char buffer[256];
        const ssize_t n = read(out[0], buffer, sizeof buffer);
        if (n <= 0) break;
        line.append(buffer, static_cast<size_t>(n));
    }
    close(out[0]);
    const size_t end = line.find('\n');
    // Only a newline-terminated first line that starts with /dev/ is accepted; otherwise
    // devicePath_ stays empty and ok() is false.
    if (end != std::string::npos && line.rfind("/dev/", 0) == 0) devicePath_ = line.substr(0, end);
}

VirtualRadioProcess::~VirtualRadioProcess() { Stop(); }

int VirtualRadioProcess::Stop() {
    if (pid_ <= 0) return -1;
    kill(pid_, SIGTERM);
    int status = 0;
    // The loop polls every 10 ms, so the wait lasts about kStopTimeoutMs before SIGKILL.
    for (int waited = 0; waited < kStopTimeoutMs; waited += 10) {
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
        usleep(10 * 1000);
    }
    kill(pid_, SIGKILL);
    waitpid(pid_, &status, 0);
    pid_ = -1;
    return -1;
}

}  // namespace qr5820::test
