#pragma once
// The station on a terminal: one row per slot, redrawn in place (key, slot, state with progress, model,
// versions before -> after, last outcome), a footer with the counters and radios per hour, and the last
// notices. Every line fits the terminal's width at each redraw (columns go, right to left, before a line is
// cut) and the table never has more lines than the terminal, so that a narrow or short window is never
// flooded. Redrawn by a thread of its own at most ten times a second, and once a second while nothing
// happens (the rates and the clock move on).

#include "cli/station/station_events.h"

#include <condition_variable>
#include <cstdio>
#include <deque>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

namespace qr5820 {

class LiveTable : public StationEvents {
public:
    using Measure = int (*)(std::FILE*);

    // columns, rows: the terminal's size now (tests pass their own).
    LiveTable(std::FILE* out, Measure columns, Measure rows);
    ~LiveTable() override;

    void Changed(const SlotView& slot) override;
    void Progress(const SlotView& slot) override;
    void Step(const SlotView&, const std::string&) override {}
    void Message(const SlotView&, const std::string&, const std::string&, BoxIcon) override {}
    void Detail(const SlotView& slot, const std::string& text) override;
    void Result(const SlotView&, const AttemptEnd&) override {}
    void Notice(const std::string& text) override;
    void Totals(const StationTotals& totals) override;
    void Close() override;

    // The lines of the table as they would be drawn at this size; for the tests.
    std::vector<std::string> Lines(int columns, int rows) const;

private:
    std::vector<std::string> Layout(int columns, int rows) const;
    void Update(const SlotView& slot);
    void Render();
    void Draw();

    std::FILE* out_;
    Measure columns_;
    Measure rows_;
    mutable std::mutex mutex_;
    std::condition_variable dirty_;
    bool changed_ = false;
    bool closing_ = false;
    std::vector<std::string> order_;  // slots in the order they appeared
    std::map<std::string, SlotView> slots_;
    std::deque<std::string> notices_;
    StationTotals totals_;
    int drawn_ = 0;  // lines of the last drawing, to go back over
    std::thread renderer_;
};

}  // namespace qr5820
