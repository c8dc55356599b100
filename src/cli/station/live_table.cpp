#include "cli/station/live_table.h"

#include "cli/station/slot_text.h"

#include <algorithm>

namespace qr5820 {
namespace {

using namespace std::chrono_literals;

constexpr auto kShortestRedraw = 100ms;
constexpr auto kIdleRedraw = 1s;
constexpr size_t kNoticesShown = 3;
constexpr size_t kSlotColumn = 24;

struct Column {
    const char* title;
    size_t width;  // 0: the rest of the line
};
// In the order they go when the line is too narrow: the last first.
constexpr Column kColumns[] = {
    {"KEY", 4}, {"SLOT", kSlotColumn + 1}, {"STATE", 38}, {"MODEL", 10}, {"VERSIONS", 22}, {"LAST OUTCOME", 0},
};
constexpr size_t kKeptColumns = 3;  // key, slot and state stay; the line is cut instead
constexpr size_t kNarrowestOutcome = 12;

// A long by-path name keeps what tells the sockets apart: the USB path from "usb-" on, else its end.
std::string SlotName(const std::string& name) {
    if (name.size() <= kSlotColumn) return name;
    const size_t usb = name.find("usb-");
    if (usb != std::string::npos && name.size() - usb <= kSlotColumn) return name.substr(usb);
    return "~" + name.substr(name.size() - (kSlotColumn - 1));
}

std::vector<std::string> Cells(const SlotView& slot) {
    return {slot.key.empty() ? "-" : slot.key, SlotName(slot.slot), StateText(slot), slot.model, VersionsText(slot),
            slot.outcome};
}

// How many columns fit in `room` characters.
size_t ColumnsThatFit(size_t room) {
    size_t used = 0;
    for (size_t count = 0; count < std::size(kColumns); ++count) {
        const size_t width = kColumns[count].width == 0 ? kNarrowestOutcome : kColumns[count].width;
        if (count >= kKeptColumns && used + width > room) return count;
        used += width;
    }
    return std::size(kColumns);
}

std::string Row(const std::vector<std::string>& cells, size_t columns, size_t room) {
    std::string line;
    for (size_t i = 0; i < columns; ++i) {
        const bool last = i + 1 == columns;
        const size_t width = kColumns[i].width;
        std::string cell = last || width == 0 ? cells[i] : Fit(cells[i], width - 1);
        if (!last) cell.resize(std::max(cell.size(), width), ' ');
        line += cell;
    }
    while (!line.empty() && line.back() == ' ') line.pop_back();
    return Fit(line, room);
}

}  // namespace

LiveTable::LiveTable(std::FILE* out, Measure columns, Measure rows)
    : out_(out), columns_(columns), rows_(rows), renderer_([this] { Render(); }) {}

LiveTable::~LiveTable() {
    {
        std::lock_guard lock(mutex_);
        closing_ = true;
    }
    dirty_.notify_all();
    renderer_.join();
}

void LiveTable::Update(const SlotView& slot) {
    std::lock_guard lock(mutex_);
    if (!slots_.count(slot.slot)) order_.push_back(slot.slot);
    slots_[slot.slot] = slot;
    changed_ = true;
    dirty_.notify_all();
}

void LiveTable::Changed(const SlotView& slot) { Update(slot); }
void LiveTable::Progress(const SlotView& slot) { Update(slot); }

void LiveTable::Detail(const SlotView& slot, const std::string& text) { Notice(slot.slot + ": " + text); }

void LiveTable::Notice(const std::string& text) {
    std::lock_guard lock(mutex_);
    notices_.push_back(text);
    if (notices_.size() > kNoticesShown) notices_.pop_front();
    changed_ = true;
    dirty_.notify_all();
}

void LiveTable::Totals(const StationTotals& totals) {
    std::lock_guard lock(mutex_);
    totals_ = totals;
    changed_ = true;
    dirty_.notify_all();
}

void LiveTable::Close() {
    std::lock_guard lock(mutex_);
    Draw();
}

std::vector<std::string> LiveTable::Lines(int columns, int rows) const {
    std::lock_guard lock(mutex_);
    return Layout(columns, rows);
}

std::vector<std::string> LiveTable::Layout(int columns, int rows) const {
    // One column stays free: a line that fills the last one wraps on some terminals.
    const size_t room = columns > 1 ? static_cast<size_t>(columns - 1) : 200;
    const size_t fitting = ColumnsThatFit(room);
    std::vector<std::string> titles;
    for (const Column& column : kColumns) titles.push_back(column.title);

    std::vector<std::string> lines = {Row(titles, fitting, room)};
    const size_t footerLines = 1 + notices_.size();
    // The header, the footer and the notices always show; the slots get what is left, and the rest is counted.
    const long left = static_cast<long>(rows) - 2 - static_cast<long>(footerLines);
    const size_t slotRoom = rows > 0 ? static_cast<size_t>(std::max(1L, left)) : order_.size();
    const size_t shown = order_.size() <= slotRoom ? order_.size() : slotRoom - 1;
    for (size_t i = 0; i < shown; ++i) lines.push_back(Row(Cells(slots_.at(order_[i])), fitting, room));
    if (shown < order_.size())
        lines.push_back(Fit("... " + std::to_string(order_.size() - shown) + " more slots", room));

    std::string footer = TotalsText(totals_) + "   keys: arm/disarm a slot   Ctrl-C: stop";
    lines.push_back(Fit(footer, room));
    for (const std::string& notice : notices_) lines.push_back(Fit(notice, room));
    return lines;
}

void LiveTable::Render() {
    std::unique_lock lock(mutex_);
    while (!closing_) {
        dirty_.wait_for(lock, kIdleRedraw, [this] { return changed_ || closing_; });
        if (closing_) break;
        Draw();
        changed_ = false;
        // At most ten drawings a second, however fast the slots report.
        dirty_.wait_for(lock, kShortestRedraw, [this] { return closing_; });
    }
}

void LiveTable::Draw() {
    const std::vector<std::string> lines = Layout(columns_(out_), rows_(out_));
    std::string text;
    // Back to the table's first line; what a longer drawing left below is cleared at the end.
    if (drawn_ > 0) text += "\r\033[" + std::to_string(drawn_) + "A";
    for (const std::string& line : lines) text += "\r" + line + "\033[K\n";
    text += "\033[J";
    std::fputs(text.c_str(), out_);
    std::fflush(out_);
    drawn_ = static_cast<int>(lines.size());
}

}  // namespace qr5820
