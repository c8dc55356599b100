#pragma once
// `qr5820 station --json`: JSON Lines on stdout, one object per event, each with "event", "slot" and "port",
// and otherwise the write command's member names (step, message, progress, detail, result, notice). A
// "slot" event tells a slot's state; "summary" is the last line. Nothing else is written to stdout.

#include "cli/common/json_object.h"
#include "cli/station/station_events.h"

#include <cstdio>
#include <map>
#include <mutex>

namespace qr5820 {

class StationJson : public StationEvents {
public:
    explicit StationJson(std::FILE* out) : out_(out) {}

    void Changed(const SlotView& slot) override;
    void Progress(const SlotView& slot) override;
    void Step(const SlotView& slot, const std::string& step) override;
    void Message(const SlotView& slot, const std::string& title, const std::string& text, BoxIcon icon) override;
    void Detail(const SlotView& slot, const std::string& text) override;
    void Result(const SlotView& slot, const AttemptEnd& end) override;
    void Notice(const std::string& text) override;
    void Totals(const StationTotals& totals) override;
    void Close() override;

private:
    void Emit(const JsonObject& object);

    std::mutex mutex_;
    std::FILE* out_;
    std::map<std::string, int> percent_;  // each slot's last percent sent
    StationTotals totals_;
};

}  // namespace qr5820
