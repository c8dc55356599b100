/*
 * Shows a write's progress on a FILE. SetRange starts a run: it ends any open live line, resets
 * the tenth counter and restarts the clock. SetPosition then either redraws the live bar in place
 * with a carriage return, or in plain mode prints a line only when a new tenth is reached. EndLine
 * closes an open live line so that later output starts on a fresh line.
 */
#include "cli/progress_display.h"

#include "image/image_block.h"

#include <string>

namespace qr5820 {
namespace {

constexpr int kBarWidth = 30;

std::string Clock(double seconds) {
    // Rounds to the nearest second: 125.6 becomes 126, which prints as "2:06".
    const long s = static_cast<long>(seconds + 0.5);
    char text[32];
    std::snprintf(text, sizeof text, "%ld:%02ld", s / 60, s % 60);
    return text;
}

}  // namespace

void ProgressDisplay::SetRange(int maximum) {
    EndLine();
    maximum_ = maximum;
    lastTenth_ = -1;
    start_ = std::chrono::steady_clock::now();
}

void ProgressDisplay::SetPosition(int position) {
    // Guards the divisions below when there is no range, and treats a stray position as the end of
    // the bar.
    if (maximum_ <= 0 || position < 0 || position > maximum_) {
        EndLine();
        return;
    }
    if (live_) {
        DrawLive(position);
        return;
    }
    // Uses a 64-bit product against overflow. Example: 37 of 120 gives 370/120 = 3, printed as "
    // 30%".
    const int tenth = static_cast<int>(static_cast<long long>(position) * 10 / maximum_);
    if (tenth == lastTenth_) return;
    lastTenth_ = tenth;
    std::fprintf(out_, "Progress: %3d%% (%d of %d blocks)\n", tenth * 10, position, maximum_);
    std::fflush(out_);
}

void ProgressDisplay::DrawLive(int position) {
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
    // No elapsed time gives a rate of 0, and the time left then shows "--:--".
    const double blocksPerSecond = elapsed > 0 ? position / elapsed : 0;
    const double bytesPerSecond = blocksPerSecond * ImageBlock::kCapacity;
    // Example: 45 of 120 gives 1350/120 = 11 '#' followed by 19 '.'.
    const int filled = static_cast<int>(static_cast<long long>(position) * kBarWidth / maximum_);
    const std::string bar = std::string(static_cast<size_t>(filled), '#') + std::string(static_cast<size_t>(kBarWidth - filled), '.');
    const std::string left = blocksPerSecond > 0 ? Clock((maximum_ - position) / blocksPerSecond) : "--:--";
    std::fprintf(out_, "\r[%s] %d/%d blocks %3d%% %6.1f kB/s %s left ", bar.c_str(), position, maximum_,
                 static_cast<int>(static_cast<long long>(position) * 100 / maximum_), bytesPerSecond / 1000.0,
                 left.c_str());
    std::fflush(out_);
    lineOpen_ = true;
}

void ProgressDisplay::EndLine() {
    if (!lineOpen_) return;
    std::fputc('\n', out_);
    std::fflush(out_);
    lineOpen_ = false;
}

}  // namespace qr5820
