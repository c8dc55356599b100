/*
 * Writes station events as timestamped lines under one mutex, so lines from several slots never
 * interleave and the per-slot maps stay consistent. Changed prints a slot's state only when its
 * text differs from the last one shown, and resets that slot's tenth so its next Progress prints.
 * Progress prints once per tenth. Totals are only stored, and Close prints them.
 */
#include "cli/station/plain_lines.h"

#include "cli/station/slot_text.h"

#include <ctime>

namespace qr5820 {

void PlainLines::Line(const std::string& text) {
    char time[16] = "";
    const std::time_t now = std::time(nullptr);
    // If localtime fails the time stays empty and the line starts with a space.
    if (const std::tm* local = std::localtime(&now)) std::strftime(time, sizeof time, "%H:%M:%S", local);
    std::fprintf(out_, "%s %s\n", time, text.c_str());
    std::fflush(out_);
}

void PlainLines::Changed(const SlotView& slot) {
    std::string text = slot.slot + ": " + SlotStateName(slot.state);
    const std::string versions = VersionsText(slot);
    if (!slot.model.empty()) text += " " + slot.model;
    if (!versions.empty()) text += " " + versions;
    if (!slot.outcome.empty()) text += ": " + slot.outcome;
    std::lock_guard lock(mutex_);
    // The same state text twice in a row prints nothing.
    if (shown_[slot.slot] == text) return;
    shown_[slot.slot] = text;
    tenth_[slot.slot] = -1;
    Line(text);
}

void PlainLines::Progress(const SlotView& slot) {
    if (slot.maximum <= 0) return;
    // Example: 55 of 200 gives tenth 2. A slot never seen by Changed starts at tenth 0 in the map,
    // so its tenth 0 prints nothing.
    const int tenth = static_cast<int>(static_cast<long long>(slot.position) * 10 / slot.maximum);
    std::lock_guard lock(mutex_);
    if (tenth_[slot.slot] == tenth) return;
    tenth_[slot.slot] = tenth;
    Line(slot.slot + ": " + StateText(slot));
}

void PlainLines::Detail(const SlotView& slot, const std::string& text) {
    std::lock_guard lock(mutex_);
    Line(slot.slot + ": " + text);
}

void PlainLines::Notice(const std::string& text) {
    std::lock_guard lock(mutex_);
    Line(text);
}

void PlainLines::Totals(const StationTotals& totals) {
    std::lock_guard lock(mutex_);
    totals_ = totals;
}

void PlainLines::Close() {
    std::lock_guard lock(mutex_);
    Line(TotalsText(totals_));
}

}  // namespace qr5820
