#include "cli/line_check/line_verdict.h"

#include "cli/line_check/round_trip_stats.h"
#include "image/image_range.h"
#include "protocol/protocol_constants.h"
#include "protocol/speed_codes.h"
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

// What a write can do about a fault that begins at `baud`: run at the fastest transfer speed below it,
// which came back intact. The loader search needs every trial speed, so a fault at one of them leaves only
// another adapter.
std::string Advice(uint32_t baud) {
    const uint32_t fastestTrial = *std::max_element(std::begin(kTrialBauds), std::end(kTrialBauds));
    const SpeedCodeRow* fastestIntact = nullptr;
    for (const SpeedCodeRow& row : kSpeedCodes)
        if (row.baud < baud && (!fastestIntact || row.baud > fastestIntact->baud)) fastestIntact = &row;
    if (baud <= fastestTrial || !fastestIntact) return "use another adapter";
    const UpdaterState defaults;
    const std::string name = fastestIntact->code == defaults.highSpeedCode     ? ", High"
                             : fastestIntact->code == defaults.normalSpeedCode ? ", Normal"
                                                                               : "";
    return "write at speed code " + std::to_string(fastestIntact->code) + " (" + std::to_string(fastestIntact->baud) +
           name + ") or slower, or use another adapter";
}

std::string SpeedFaultText(const SpeedFinding& s) {
    const std::string at = std::to_string(s.baud);
    switch (s.result) {
        case EchoResult::Damaged: return "bytes damaged at " + at + ": " + Advice(s.baud);
        case EchoResult::Lost: return "answers lost at " + at + ": " + Advice(s.baud);
        case EchoResult::NoEcho: return "no echo at " + at + ": " + Advice(s.baud);
        case EchoResult::Refused: return "speed " + at + " refused by the adapter: " + Advice(s.baud);
        case EchoResult::Late:
            return "answers late at " + at + ": one took " + std::to_string(std::lround(s.lateMs)) +
                   " ms, longer than a write waits; use another adapter";
        case EchoResult::Extra:
            return "extra bytes at " + at +
                   ": something besides the bridge answers on the line (a device still connected, or an adapter "
                   "that echoes by itself)";
        case EchoResult::Intact:
        case EchoResult::Gone: break;
    }
    return {};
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

const char* EchoResultWord(EchoResult result) {
    switch (result) {
        case EchoResult::Intact: return "intact";
        case EchoResult::Extra: return "extra bytes";
        case EchoResult::Damaged: return "damaged";
        case EchoResult::Late: return "late";
        case EchoResult::Lost: return "lost";
        case EchoResult::NoEcho: return "no echo";
        case EchoResult::Refused: return "refused";
        case EchoResult::Gone: return "device gone";
    }
    return "no echo";
}

LineVerdict JudgeLine(const std::vector<SpeedFinding>& speeds, LowLatency lowLatency) {
    const double latencyMs = ExcessLatencyMs(speeds);
    for (const SpeedFinding& s : speeds)
        if (s.result == EchoResult::Gone)
            return {VerdictKind::Gone, EchoResult::Gone,
                    "the device went away at " + std::to_string(s.baud) +
                        ": it was disconnected during the check, which says nothing of the line; connect it and "
                        "check again",
                    latencyMs};
    const bool anyEcho = std::any_of(speeds.begin(), speeds.end(), [](const SpeedFinding& s) {
        return s.result != EchoResult::NoEcho && s.result != EchoResult::Refused;
    });
    if (!anyEcho)
        return {VerdictKind::NoEcho, EchoResult::NoEcho, "no echo: bridge TXD and RXD to test the cable and adapter"};

    const SpeedFinding* slowestBad = nullptr;
    for (const SpeedFinding& s : speeds)
        if (s.result != EchoResult::Intact && (!slowestBad || s.baud < slowestBad->baud)) slowestBad = &s;
    if (slowestBad) return {VerdictKind::Speed, slowestBad->result, SpeedFaultText(*slowestBad), latencyMs};
    if (latencyMs >= kNoticeableLatencyMs)
        return {VerdictKind::Latency, EchoResult::Intact, LatencyText(latencyMs, lowLatency), latencyMs};
    return {VerdictKind::Good, EchoResult::Intact, "line good", latencyMs};
}

}  // namespace qr5820
