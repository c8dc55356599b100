/*
 * Runs the emulator as a child process whose standard output is a pipe. Start forks, runs the
 * program named by QR5820_VIRTUAL_RADIO with the given arguments, and takes its first output line,
 * read within five seconds, as the device path. pid_ holds the child until WaitForExit reaps it or
 * the destructor kills and reaps it. Signal and WaitForExit do nothing once pid_ is not positive.
 */
#include "radio_process.h"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <thread>

namespace qr5820 {
namespace {

constexpr auto kStartLimit = std::chrono::seconds(5);

// One line from `fd`, or what came before the limit or the end of the output.
std::string ReadFirstLine(int fd, bool& complete) {
    // The line is read one byte at a time, and each poll waits only the time still left, so the
    // five seconds cover the whole line. On a timeout, end of output or a read error, it returns
    // what it has so far with complete left false.
    std::string line;
    const auto giveUp = std::chrono::steady_clock::now() + kStartLimit;
    complete = false;
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(giveUp - std::chrono::steady_clock::now());
        pollfd p{fd, POLLIN, 0};
        if (left.count() <= 0 || poll(&p, 1, static_cast<int>(left.count())) <= 0) return line;
        char ch = 0;
        if (read(fd, &ch, 1) != 1) return line;
        if (ch == '\n') {
            complete = true;
            return line;
        }
        line += ch;
    }
}

}  // namespace

// SIGKILL followed by a blocking waitpid leaves no child running or unreaped.
RadioProcess::~RadioProcess() {
    if (pid_ <= 0) return;
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
}

bool RadioProcess::Start(const std::vector<std::string>& args, std::string& why) {
    int out[2];
    if (pipe(out) != 0) {
        why = "no pipe for its output";
        return false;
    }
    // execv takes char pointers, so argv points into the local copies, which stay alive until
    // execv runs.
    std::vector<char*> argv;
    std::string program = QR5820_VIRTUAL_RADIO;
    argv.push_back(program.data());
    std::vector<std::string> copies = args;
    for (std::string& arg : copies) argv.push_back(arg.data());
    argv.push_back(nullptr);

    pid_ = fork();
    // In the child, standard output becomes the pipe's write end, and both original descriptors
    // are closed. If execv fails, the child exits with 127.
    if (pid_ == 0) {
        dup2(out[1], STDOUT_FILENO);
        close(out[0]);
        close(out[1]);
        execv(argv[0], argv.data());
        _exit(127);
    }
    // The parent closes its write end so that the read end reports end of output once the child
    // closes its own.
    close(out[1]);
    if (pid_ < 0) {
        close(out[0]);
        why = "fork failed";
        return false;
    }
    bool complete = false;
    devicePath_ = ReadFirstLine(out[0], complete);
    close(out[0]);
    // An empty or unfinished first line counts as a failure, but pid_ stays set so the child can
    // still be reaped.
    if (!complete || devicePath_.empty()) {
        why = "no device path on its first output line (got '" + devicePath_ + "')";
        return false;
    }
    return true;
}

const std::string& RadioProcess::DevicePath() const { return devicePath_; }

void RadioProcess::Signal(int signal) const {
    if (pid_ > 0) kill(pid_, signal);
}

// It checks with WNOHANG every 5 ms until the limit, so a zero limit still checks once. Once the
// child is reaped, pid_ becomes -1 and later calls return nothing; a child ended by a signal also
// returns nothing.
std::optional<int> RadioProcess::WaitForExit(std::chrono::milliseconds limit) {
    if (pid_ <= 0) return std::nullopt;
    const auto giveUp = std::chrono::steady_clock::now() + limit;
    for (;;) {
        int status = 0;
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            if (WIFEXITED(status)) return WEXITSTATUS(status);
            return std::nullopt;
        }
        if (std::chrono::steady_clock::now() >= giveUp) return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

}  // namespace qr5820
