/*
 * Turns a slot's view and the station's totals into short texts: the state with percent, speed and
 * time left while writing, the versions before and after, the counters line, and a cut to a column
 * width.
 */
#include "cli/station/slot_text.h"

#include "image/image_block.h"

#include <cstdio>

namespace qr5820 {

std::string StateText(const SlotView& slot) {
    std::string text = SlotStateName(slot.state);
    if (slot.state != SlotState::Writing || slot.maximum <= 0) return text;
    // position and maximum count blocks; widening to long long keeps position times 100 from
    // overflowing int, e.g. 45 of 100 blocks gives 45%.
    const int percent = static_cast<int>(static_cast<long long>(slot.position) * 100 / slot.maximum);
    char figures[96];
    std::snprintf(figures, sizeof figures, " %3d%% %5.1f kB/s", percent, slot.bytesPerSecond / 1000.0);
    text += figures;
    if (slot.bytesPerSecond > 0 && slot.position > 0) {
        // Time left is the blocks still to go times the block size, divided by the current rate
        // and rounded to whole seconds; 75 seconds prints as 1:15.
        const double bytesLeft = static_cast<double>(slot.maximum - slot.position) * ImageBlock::kCapacity;
        const long left = static_cast<long>(bytesLeft / slot.bytesPerSecond + 0.5);
        std::snprintf(figures, sizeof figures, " %ld:%02ld left", left / 60, left % 60);
        text += figures;
    }
    return text;
}

std::string VersionsText(const SlotView& slot) {
    if (slot.before.empty() || slot.after.empty()) return slot.before;
    return slot.before + " -> " + slot.after;
}

std::string TotalsText(const StationTotals& totals) {
    char text[160];
    std::snprintf(text, sizeof text, "completed %d  failed %d  refused %d  running %d  %.1f radios/h",
                  totals.completed, totals.failed, totals.refused, totals.running, RadiosPerHour(totals));
    return text;
}

std::string Fit(const std::string& text, size_t width) {
    if (text.size() <= width) return text;
    if (width == 0) return {};
    return text.substr(0, width - 1) + "~";
}

}  // namespace qr5820
