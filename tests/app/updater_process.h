#pragma once
// The real qr5820-updater in a process of its own, for what only the whole program shows: how it
// ends when killed, and its start-up on a display that a window manager runs. It gets the test's
// environment with the given changes and reports its window up through QR5820_READY_FD.

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <sys/types.h>

namespace qr5820::test {

class UpdaterProcess {
public:
    UpdaterProcess(const std::vector<std::string>& words, const std::map<std::string, std::string>& environment);
    // Kills the program if it still runs.
    ~UpdaterProcess();
    UpdaterProcess(const UpdaterProcess&) = delete;
    UpdaterProcess& operator=(const UpdaterProcess&) = delete;

    bool Started() const { return pid_ > 0; }
    // Whether the program said its window is up; waits at most `limit` for the word.
    bool Ready(std::chrono::milliseconds limit);
    void Signal(int signal) const;
    // The program's wait status once it has ended; nothing when it runs on after `limit`.
    std::optional<int> End(std::chrono::milliseconds limit);

private:
    pid_t pid_ = -1;
    int pidFd_ = -1;
    int readyFd_ = -1;
};

}  // namespace qr5820::test
