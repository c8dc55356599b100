/*
 * Starts the updater program as a child with posix_spawn, with given words, changed environment
 * variables and a pipe on descriptor 3 through which it can report "ready". Ready waits on that
 * pipe, Signal sends a signal, and End waits on a pidfd and reaps the exit status. The destructor
 * kills and reaps a child that End has not collected.
 */
#include "updater_process.h"

#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace qr5820::test {
namespace {

// The program's end of the ready pipe.
constexpr int kReadyFdInChild = 3;

std::vector<std::string> EnvironmentWith(const std::map<std::string, std::string>& changes) {
    std::vector<std::string> entries;
    for (char** entry = environ; *entry; ++entry) {
        const std::string text(*entry);
        // Leaves out each inherited variable that the changes set, so every name appears once; a
        // change with an empty value still replaces the inherited one.
        if (!changes.contains(text.substr(0, text.find('=')))) entries.push_back(text);
    }
    for (const auto& [name, value] : changes) entries.push_back(name + "=" + value);
    entries.push_back("QR5820_READY_FD=" + std::to_string(kReadyFdInChild));
    return entries;
}

std::vector<char*> Pointers(std::vector<std::string>& strings) {
    std::vector<char*> pointers;
    for (auto& s : strings) pointers.push_back(s.data());
    pointers.push_back(nullptr);
    return pointers;
}

}  // namespace

UpdaterProcess::UpdaterProcess(const std::vector<std::string>& words,
                               const std::map<std::string, std::string>& environment) {
    int ready[2];
    // Both ends close on exec, so the program keeps only the copy placed on descriptor 3.
    if (pipe2(ready, O_CLOEXEC) != 0) return;
    std::vector<std::string> arguments = {QR5820_UPDATER};
    arguments.insert(arguments.end(), words.begin(), words.end());
    std::vector<std::string> variables = EnvironmentWith(environment);
    auto argv = Pointers(arguments);
    auto envp = Pointers(variables);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // dup2 leaves the copy open across exec.
    posix_spawn_file_actions_adddup2(&actions, ready[1], kReadyFdInChild);
    pid_t pid = -1;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) == 0) {
        pid_ = pid;
        // glibc's own wrapper is declared without C linkage in some versions.
        pidFd_ = static_cast<int>(syscall(SYS_pidfd_open, pid_, 0));
    }
    posix_spawn_file_actions_destroy(&actions);
    // With the parent's write end closed, the pipe reaches end of file once the child ends, so
    // Ready returns then instead of waiting out the limit.
    close(ready[1]);
    readyFd_ = ready[0];
}

UpdaterProcess::~UpdaterProcess() {
    if (pid_ > 0) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    if (pidFd_ >= 0) close(pidFd_);
    if (readyFd_ >= 0) close(readyFd_);
}

bool UpdaterProcess::Ready(std::chrono::milliseconds limit) {
    pollfd ready{readyFd_, POLLIN, 0};
    char word[16] = {};
    // False on timeout, on end of file, and on a first message that does not start with "ready".
    return poll(&ready, 1, static_cast<int>(limit.count())) == 1 && read(readyFd_, word, sizeof word - 1) > 0 &&
           std::strncmp(word, "ready", 5) == 0;
}

void UpdaterProcess::Signal(int signal) const {
    if (pid_ > 0) kill(pid_, signal);
}

std::optional<int> UpdaterProcess::End(std::chrono::milliseconds limit) {
    if (pid_ <= 0) return std::nullopt;
    pollfd ended{pidFd_, POLLIN, 0};
    if (poll(&ended, 1, static_cast<int>(limit.count())) != 1) return std::nullopt;
    int status = 0;
    if (waitpid(pid_, &status, 0) != pid_) return std::nullopt;
    // Cleared once reaped, so the destructor does not signal a process number that may since have
    // been reused.
    pid_ = -1;
    return status;
}

}  // namespace qr5820::test
