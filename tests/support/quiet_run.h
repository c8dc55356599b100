#pragma once
// A program run to its end with its output discarded, timed: what the benchmarks that start qr5820 measure.

#include <string>
#include <vector>

namespace qr5820::test {

struct QuietRun {
    bool completed = false;  // exited with status 0
    double wallSeconds = 0;
    double cpuSeconds = 0;   // the program's, all its threads
};

// args[0] is the program's path.
QuietRun RunQuietly(std::vector<std::string> args);

}  // namespace qr5820::test
