/*
 * Runs a program to completion with its output sent to /dev/null. It measures the wall time from
 * just before the fork and the child's CPU time, user plus system, as wait4 reports it.
 */
#include "support/quiet_run.h"

#include <chrono>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace qr5820::test {

QuietRun RunQuietly(std::vector<std::string> args) {
    QuietRun run;
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, STDOUT_FILENO);
        dup2(null, STDERR_FILENO);
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        // execv does not search PATH, so args[0] must be a path to the program.
        execv(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    // A failed fork or wait returns QuietRun's defaults.
    if (pid < 0 || wait4(pid, &status, 0, &usage) != pid) return run;
    run.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    run.cpuSeconds = usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
                     (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    // Completed only on a normal exit with status 0, so a failed exec (127) or a signal counts as
    // not completed.
    run.completed = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return run;
}

}  // namespace qr5820::test
