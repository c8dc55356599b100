#pragma once
// The station's counters for the footer and the summary: attempts that ended each way, and those running
// (a radio answered and its attempt has not ended). Slots count from their own threads.

#include "cli/station/station_events.h"

#include <chrono>
#include <mutex>

namespace qr5820 {

class StationTally {
public:
    void Began() {
        std::lock_guard lock(mutex_);
        ++totals_.running;
    }
    // outcome: "completed", "failed", "abandoned", "refused", "canceled" (counted nowhere but in running).
    void Ended(const std::string& outcome) {
        std::lock_guard lock(mutex_);
        --totals_.running;
        if (outcome == "completed") ++totals_.completed;
        else if (outcome == "refused") ++totals_.refused;
        else if (outcome != "canceled") ++totals_.failed;
    }
    StationTotals Totals() const {
        std::lock_guard lock(mutex_);
        StationTotals totals = totals_;
        const auto elapsed = std::chrono::steady_clock::now() - start_;
        totals.hours = std::chrono::duration<double, std::ratio<3600>>(elapsed).count();
        return totals;
    }

private:
    mutable std::mutex mutex_;
    StationTotals totals_;
    const std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

}  // namespace qr5820
