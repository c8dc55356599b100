#pragma once
// The station without a terminal (a log file, a pipe, a service's journal): one plain line per event, each
// with the time and the slot; progress once per tenth of a write.

#include "cli/station/station_events.h"

#include <cstdio>
#include <map>
#include <mutex>

namespace qr5820 {

class PlainLines : public StationEvents {
public:
    explicit PlainLines(std::FILE* out) : out_(out) {}

    void Changed(const SlotView& slot) override;
    void Progress(const SlotView& slot) override;
    void Step(const SlotView&, const std::string&) override {}
    void Message(const SlotView&, const std::string&, const std::string&, BoxIcon) override {}
    void Detail(const SlotView& slot, const std::string& text) override;
    void Result(const SlotView&, const AttemptEnd&) override {}
    void Notice(const std::string& text) override;
    void Totals(const StationTotals& totals) override;
    void Close() override;

private:
    void Line(const std::string& text);

    std::mutex mutex_;
    std::FILE* out_;
    std::map<std::string, std::string> shown_;  // each slot's last line of state, not repeated
    std::map<std::string, int> tenth_;          // each slot's last tenth of progress shown
    StationTotals totals_;
};

}  // namespace qr5820
