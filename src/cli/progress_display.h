#pragma once
// The progress bar on a terminal: a live line when stderr is a terminal, otherwise
// one plain line per tenth of the range. It follows exactly the positions it is given.

#include <chrono>
#include <cstdio>

namespace qr5820 {

class ProgressDisplay {
public:
    ProgressDisplay(std::FILE* out, bool live) : out_(out), live_(live) {}

    void SetRange(int maximum);
    // A position outside 0..maximum empties the bar and ends its line.
    void SetPosition(int position);

private:
    void DrawLive(int position);
    void EndLine();

    std::FILE* out_;
    bool live_;
    int maximum_ = 0;
    int lastTenth_ = -1;
    bool lineOpen_ = false;
    std::chrono::steady_clock::time_point start_{};
};

}  // namespace qr5820
