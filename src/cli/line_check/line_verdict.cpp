#include "cli/line_check/line_verdict.h"

#include "cli/line_check/round_trip_stats.h"
#include "image/image_range.h"
#include "protocol/loader_link.h"
#include "update/updater_state.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace qr5820 {
namespace {

constexpr double kBitsPerByte = 11;  // start, 8 data, 2 stop
// A USB adapter in low-latency mode (or one without a timer) answers within a USB frame or two; a latency
// timer at work shows as several milliseconds per answer.
constexpr double kNoticeableLatencyMs = 5;
constexpr double kMsPerMinute = 60000;

double WireMs(uint32_t baud) { return kBitsPerByte * 1000 / baud; }

// The latency beyond the wire time of one echoed byte, median over the intact speeds (0 when none).
double ExcessLatencyMs(const std::vector<SpeedFinding>& speeds) {
    std::vector<double> excess;
    for (const SpeedFinding& s : speeds)
        if (s.result == EchoResult::Intact) excess.push_back(std::max(0.0, s.byteMedianMs - WireMs(s.baud)));
    return MedianMs(std::move(excess)).value_or(0);
}

std::string DamagedText(uint32_t baud) {
    const uint32_t normalBaud = BaudForSpeedCode(UpdaterState{}.normalSpeedCode);
    // Normal helps only when everything up to its speed came back intact.
    return "bytes damaged at " + std::to_string(baud) + ": use " +
           (baud > normalBaud ? "Normal speed or another adapter" : "another adapter");
}

std::string LatencyText(double latencyMs, LowLatency lowLatency) {
    // Every block of the main program waits for one acknowledgement.
    const double blocks = static_cast<double>(RangeBlockCount(kMainRangeFirst, kMainRangeLast));
    const long minutes = std::lround(blocks * latencyMs / kMsPerMinute);  // at least 1 above the threshold
    return "latency " + std::to_string(std::lround(latencyMs)) +
           " ms per answer: this adapter's latency timer makes a write take about " + std::to_string(minutes) +
           (minutes == 1 ? " minute" : " minutes") + " longer" +
           (lowLatency == LowLatency::Off ? "; low-latency mode could not be set" : "");
}

}  // namespace

LineVerdict JudgeLine(const std::vector<SpeedFinding>& speeds, LowLatency lowLatency) {
    const bool anyEcho = std::any_of(speeds.begin(), speeds.end(), [](const SpeedFinding& s) {
        return s.result == EchoResult::Intact || s.result == EchoResult::Damaged;
    });
    if (!anyEcho) return {VerdictKind::NoEcho, "no echo: bridge TXD and RXD to test the cable and adapter"};

    const SpeedFinding* slowestBad = nullptr;
    for (const SpeedFinding& s : speeds)
        if (s.result != EchoResult::Intact && (!slowestBad || s.baud < slowestBad->baud)) slowestBad = &s;
    const double latencyMs = ExcessLatencyMs(speeds);
    if (slowestBad) return {VerdictKind::Damaged, DamagedText(slowestBad->baud), latencyMs};
    if (latencyMs >= kNoticeableLatencyMs)
        return {VerdictKind::Latency, LatencyText(latencyMs, lowLatency), latencyMs};
    return {VerdictKind::Good, "line good", latencyMs};
}

}  // namespace qr5820
