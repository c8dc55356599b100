#pragma once
// The progress bar on a terminal: a live line when stderr is a terminal, otherwise
// one plain line per tenth of the range. It follows exactly the positions it is given. The live line
// fits the terminal's width as it is at each redraw, so it follows a resize.

#include "cli/terminal/terminal_width.h"

#include <chrono>
#include <cstdio>
#include <string>

namespace qr5820 {

// Live: one line redrawn in place (stderr is a terminal). Lines: a plain line per tenth (a log or a pipe).
enum class ProgressStyle { Live, Lines };

class ProgressDisplay {
public:
    using ColumnsOf = int (*)(std::FILE*);

    // label: put before every line (the port, when several radios are written).
    // columns: the terminal's width now (0: unknown, no limit).
    ProgressDisplay(std::FILE* out, ProgressStyle style, std::string label = {}, ColumnsOf columns = TerminalColumns)
        : out_(out), style_(style), label_(std::move(label)), columns_(columns) {}

    void SetRange(int maximum);
    // A position outside 0..maximum empties the bar and ends its line.
    void SetPosition(int position);
    // Ends the live line so that a message starts on a line of its own; the next position draws anew.
    void BreakLine() { EndLine(); }
    // The live line is drawn and not yet ended.
    bool LineOpen() const { return lineOpen_; }

    // The live bar's text: bar, blocks, percent, rate and time left, in at most `room` characters
    // (0: no limit); the bar narrows first, then goes, then the text is cut.
    static std::string BarText(int position, int maximum, double elapsedSeconds, int room = 0);
    // Bytes per second of the blocks sent so far.
    static double BytesPerSecond(int position, double elapsedSeconds);

private:
    void EndLine();

    std::FILE* out_;
    ProgressStyle style_;
    std::string label_;
    ColumnsOf columns_;
    int maximum_ = 0;
    int lastTenth_ = -1;
    bool lineOpen_ = false;
    bool started_ = false;
    std::chrono::steady_clock::time_point start_{};
};

}  // namespace qr5820
