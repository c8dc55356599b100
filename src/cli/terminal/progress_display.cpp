/*
 * Live style redraws one line in place with a carriage return; Lines style prints a line only when
 * the tenth changes. SetRange ends any open line and resets the tenth and the clock, which starts
 * at the first valid position. BarText builds the figures first and puts a bar before them only
 * when enough room is left.
 */
#include "cli/terminal/progress_display.h"

#include "image/image_block.h"

#include <algorithm>

namespace qr5820 {
namespace {

constexpr int kBarWidth = 30;
constexpr int kNarrowestBar = 5;

std::string Clock(double seconds) {
    // Rounds to whole seconds: 125.6 s gives 126, shown as 2:06.
    const long s = static_cast<long>(seconds + 0.5);
    char text[32];
    std::snprintf(text, sizeof text, "%ld:%02ld", s / 60, s % 60);
    return text;
}

}  // namespace

double ProgressDisplay::BytesPerSecond(int position, double elapsedSeconds) {
    // Each position counts as one full block of ImageBlock::kCapacity bytes.
    return elapsedSeconds > 0 ? position * static_cast<double>(ImageBlock::kCapacity) / elapsedSeconds : 0;
}

std::string ProgressDisplay::BarText(int position, int maximum, double elapsedSeconds, int room) {
    if (maximum <= 0) return {};
    const double blocksPerSecond = elapsedSeconds > 0 ? position / elapsedSeconds : 0;
    // Time left assumes the rate so far holds: 40 of 100 blocks in 20 s is 2 blocks/s, so the 60
    // left take 30 s, shown as 0:30.
    const std::string left = blocksPerSecond > 0 ? Clock((maximum - position) / blocksPerSecond) : "--:--";
    char figures[128];
    std::snprintf(figures, sizeof figures, "%d/%d blocks %3d%% %6.1f kB/s %s left", position, maximum,
                  static_cast<int>(static_cast<long long>(position) * 100 / maximum),
                  BytesPerSecond(position, elapsedSeconds) / 1000.0, left.c_str());
    std::string text = figures;
    // The bar gets what the figures leave, less its brackets and the space after it: with room 60
    // and 45 characters of figures, 12 cells.
    const int barWidth = room > 0 ? std::min(kBarWidth, room - static_cast<int>(text.size()) - 3) : kBarWidth;
    if (barWidth >= kNarrowestBar) {
        // Filled cells round down: 7 of 20 blocks on a 30-cell bar fill 10.
        const int filled = static_cast<int>(static_cast<long long>(position) * barWidth / maximum);
        text = "[" + std::string(static_cast<size_t>(filled), '#') +
               std::string(static_cast<size_t>(barWidth - filled), '.') + "] " + text;
    }
    // When even the figures without a bar exceed room, their end is cut off.
    if (room > 0 && text.size() > static_cast<size_t>(room)) text.resize(static_cast<size_t>(room));
    return text;
}

void ProgressDisplay::SetRange(int maximum) {
    EndLine();
    maximum_ = maximum;
    // -1 matches no tenth, so the first position of a new range always prints, even at 0%.
    lastTenth_ = -1;
    started_ = false;
}

void ProgressDisplay::SetPosition(int position) {
    // Before any SetRange, maximum_ is 0, so every position only ends the line.
    if (maximum_ <= 0 || position < 0 || position > maximum_) {
        EndLine();
        return;
    }
    // The rate counts from the first position: the erases before it send no blocks.
    if (!started_) {
        start_ = std::chrono::steady_clock::now();
        started_ = true;
    }
    if (style_ == ProgressStyle::Live) {
        const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
        // One column stays free: a line that fills the last one wraps on some terminals.
        const int columns = columns_(out_);
        // room is what the label leaves, at least 1; an unknown width passes 0, which BarText
        // takes as no limit.
        const int room = columns > 0 ? std::max(1, columns - 1 - static_cast<int>(label_.size())) : 0;
        std::string line = label_ + BarText(position, maximum_, elapsed, room);
        // A label as wide as the terminal can still overflow, so the whole line is cut to columns
        // - 1.
        if (columns > 0 && line.size() >= static_cast<size_t>(columns)) line.resize(static_cast<size_t>(columns - 1));
        // Erasing to the end of the line clears what a longer line (before a resize) left there.
        std::fprintf(out_, "\r%s\033[K", line.c_str());
        std::fflush(out_);
        lineOpen_ = true;
        return;
    }
    // Integer tenths: 149 of 1000 blocks is tenth 1, printed as 10%; the same tenth again prints
    // nothing.
    const int tenth = static_cast<int>(static_cast<long long>(position) * 10 / maximum_);
    if (tenth == lastTenth_) return;
    lastTenth_ = tenth;
    std::fprintf(out_, "%sProgress: %3d%% (%d of %d blocks)\n", label_.c_str(), tenth * 10, position, maximum_);
    std::fflush(out_);
}

void ProgressDisplay::EndLine() {
    // Only the Live style sets lineOpen_, so the Lines style never gets an extra newline.
    if (!lineOpen_) return;
    std::fputc('\n', out_);
    std::fflush(out_);
    lineOpen_ = false;
}

}  // namespace qr5820
