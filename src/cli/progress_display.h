#pragma once
// The progress bar on a terminal: a live line when stderr is a terminal, otherwise
// one plain line per tenth of the range. It follows exactly the positions it is given.

#include <chrono>
#include <cstdio>
#include <string>

namespace qr5820 {

class ProgressDisplay {
public:
    // label: put before every line (the port, when several radios are written).
    ProgressDisplay(std::FILE* out, bool live, std::string label = {})
        : out_(out), live_(live), label_(std::move(label)) {}

    void SetRange(int maximum);
    // A position outside 0..maximum empties the bar and ends its line.
    void SetPosition(int position);

    // The live bar's text: blocks, percent, rate and time left.
    static std::string BarText(int position, int maximum, double elapsedSeconds);
    // Bytes per second of the blocks sent so far.
    static double BytesPerSecond(int position, double elapsedSeconds);

private:
    void EndLine();

    std::FILE* out_;
    bool live_;
    std::string label_;
    int maximum_ = 0;
    int lastTenth_ = -1;
    bool lineOpen_ = false;
    bool started_ = false;
    std::chrono::steady_clock::time_point start_{};
};

}  // namespace qr5820
