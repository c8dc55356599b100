/*
 * Runs the program named by QR5820_HISTORY_HELPER as a child process with the given arguments, and
 * pipes its standard output back to the parent. Wait reads the pipe into output_ until end of
 * file, then waits for the child and keeps its exit status in status_. The destructor calls Wait,
 * so an object that started a child collects its status when it is destroyed.
 */
#include "helper_process.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace qr5820::test {

HelperProcess::HelperProcess(const std::vector<std::string>& arguments) {
    int out[2];
    // O_CLOEXEC keeps both pipe ends out of the executed program; dup2 gives the child a stdout
    // that stays open. If pipe2 fails, no child starts, and Wait later does nothing.
    if (pipe2(out, O_CLOEXEC) != 0) return;
    std::vector<std::string> args = {QR5820_HISTORY_HELPER};
    args.insert(args.end(), arguments.begin(), arguments.end());
    pid_ = fork();
    if (pid_ == 0) {
        dup2(out[1], STDOUT_FILENO);
        std::vector<char*> argv;
        for (auto& argument : args) argv.push_back(argument.data());
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        // If execv fails, the child ends at once with 127, without running the parent's exit
        // handlers.
        _exit(127);
    }
    // The parent closes its write end so that reads see end of file once the child exits.
    close(out[1]);
    outputFd_ = out[0];
}

HelperProcess::~HelperProcess() { Wait(); }

void HelperProcess::Wait() {
    if (outputFd_ >= 0) {
        char buffer[256];
        for (ssize_t n; (n = read(outputFd_, buffer, sizeof buffer)) > 0;) output_.append(buffer, static_cast<size_t>(n));
        close(outputFd_);
        outputFd_ = -1;
    }
    // The status_ check stops a second Wait, such as the one from the destructor, from calling
    // waitpid again.
    if (pid_ > 0 && status_ == -1) waitpid(pid_, &status_, 0);
}

bool HelperProcess::exitedWith(int status) const { return WIFEXITED(status_) && WEXITSTATUS(status_) == status; }

bool HelperProcess::killedBy(int signal) const { return WIFSIGNALED(status_) && WTERMSIG(status_) == signal; }

}  // namespace qr5820::test
