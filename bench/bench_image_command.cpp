// Whole-process time of `qr5820 image FILE` against `objcopy -I srec -O binary FILE` on the same
// S-record file of a full image, run alternately; prints both medians and the median of the ratios.
//   bench_image_command [FILE [ROUNDS]]   (default: the build's sample firmware, 41 rounds)

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

// Runs the command with its output thrown away; the wall time in seconds, or a negative value on failure.
double TimeRun(const std::vector<std::string>& command) {
    std::vector<char*> argv;
    for (const auto& arg : command) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    const auto start = Clock::now();
    pid_t pid = -1;
    const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? seconds : -1;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    const std::string file = argc > 1 ? argv[1] : QR5820_EMBEDDED_SREC;
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 41;
    const std::string binary = "/tmp/bench_image_command." + std::to_string(getpid()) + ".bin";
    const std::vector<std::string> ours = {QR5820_CLI, "image", file};
    const std::vector<std::string> objcopy = {"objcopy", "-I", "srec", "-O", "binary", file, binary};

    std::vector<double> oursTimes, objcopyTimes, ratios;
    for (int round = 0; round < rounds; ++round) {
        const double a = TimeRun(ours);
        const double b = TimeRun(objcopy);
        if (a < 0 || b < 0) {
            std::fprintf(stderr, "%s failed on %s\n", a < 0 ? "qr5820 image" : "objcopy", file.c_str());
            std::remove(binary.c_str());
            return 1;
        }
        oursTimes.push_back(a);
        objcopyTimes.push_back(b);
        ratios.push_back(a / b);
    }
    std::remove(binary.c_str());
    std::printf("qr5820 image vs objcopy -I srec -O binary, %s, %d alternating rounds:\n", file.c_str(), rounds);
    std::printf("  qr5820 image: median %.2f ms\n", Median(oursTimes) * 1e3);
    std::printf("  objcopy:      median %.2f ms\n", Median(objcopyTimes) * 1e3);
    std::printf("  median ratio qr5820/objcopy: %.3f\n", Median(ratios));
    return 0;
}
