// The one verdict of `qr5820 line-check`, from what came back at each speed.

#include "cli/line_check/line_check_plan.h"
#include "cli/line_check/line_verdict.h"

#include <gtest/gtest.h>

#include <map>
#include <ostream>
#include <string>
#include <vector>

namespace qr5820 {
namespace {

// A byte takes 11 bits, so one byte's wire time in ms is 11000 / baud: about 9.17 ms at 1200 and
// about 0.012 ms at 921600.
constexpr double kWireMsPerByteAtOneBaud = 11000;  // 11 bits per byte

// Every checked speed with one byte's round trip at its wire time plus excessMs; the speeds in `changed`
// get another result.
std::vector<SpeedFinding> Line(double excessMs, const std::map<uint32_t, EchoResult>& changed = {}) {
    // Every speed's byteMedianMs is its wire time plus excessMs. The map only overrides the result
    // of the bauds it names, and all other speeds stay Intact.
    std::vector<SpeedFinding> line;
    for (const CheckSpeed& speed : LineCheckSpeeds()) {
        const auto found = changed.find(speed.baud);
        line.push_back({speed.baud, found == changed.end() ? EchoResult::Intact : found->second,
                        kWireMsPerByteAtOneBaud / speed.baud + excessMs, 0});
    }
    return line;
}

std::vector<SpeedFinding> AllSpeeds(EchoResult result) {
    std::map<uint32_t, EchoResult> every;
    for (const CheckSpeed& speed : LineCheckSpeeds()) every[speed.baud] = result;
    return Line(0, every);
}

// One speed far slower to answer than the rest.
std::vector<SpeedFinding> OneSlowSpeed() {
    // Index 3 is the fourth-slowest speed, 9600 in the checked list. Its 40 ms outlier still
    // yields an expected latency of 0.2 ms, so one slow speed does not move the measure.
    std::vector<SpeedFinding> line = Line(0.2);
    line[3].byteMedianMs += 40;
    return line;
}

constexpr const char* kNoEcho = "no echo: bridge TXD and RXD to test the cable and adapter";
constexpr const char* kLatency16 =
    "latency 16 ms per answer: this adapter's latency timer makes a write take about 2 minutes longer";

struct VerdictCase {
    const char* name;
    std::vector<SpeedFinding> speeds;
    LowLatency lowLatency;
    VerdictKind kind;
    std::string text;
    double latencyMs;  // negative: not checked (no intact speed to measure)
};

void PrintTo(const VerdictCase& c, std::ostream* os) { *os << c.name; }

// The cases below pin down the ranking. Gone outranks everything, and any faulty speed outranks
// latency. Speed advice names the fastest speed code's baud below the slowest fault: with faults
// at 460800 and 921600 that is code 5 (230400, High). A mix of refused and silent at every speed
// still counts as no echo.
const VerdictCase kCases[] = {
    {"nothing_back_at_any_speed", AllSpeeds(EchoResult::NoEcho), LowLatency::On, VerdictKind::NoEcho, kNoEcho, -1},
    {"silent_or_refused_everywhere",
     Line(0, {{1200, EchoResult::Refused}, {2400, EchoResult::NoEcho}, {4800, EchoResult::NoEcho},
              {9600, EchoResult::NoEcho}, {19200, EchoResult::NoEcho}, {38400, EchoResult::NoEcho},
              {57600, EchoResult::NoEcho}, {115200, EchoResult::NoEcho}, {230400, EchoResult::NoEcho},
              {460800, EchoResult::NoEcho}, {921600, EchoResult::Refused}}),
     LowLatency::Unknown, VerdictKind::NoEcho, kNoEcho, -1},
    // The advice names the fastest transfer speed that came back intact below the slowest fault.
    {"damaged_above_high_keeps_high",
     Line(0, {{921600, EchoResult::Damaged}, {460800, EchoResult::Damaged}}), LowLatency::On, VerdictKind::Speed,
     "bytes damaged at 460800: write at speed code 5 (230400, High) or slower, or use another adapter", 0},
    {"damaged_at_high_names_normal",
     Line(0, {{921600, EchoResult::Damaged}, {230400, EchoResult::Damaged}, {460800, EchoResult::Damaged}}),
     LowLatency::On, VerdictKind::Speed,
     "bytes damaged at 230400: write at speed code 4 (115200, Normal) or slower, or use another adapter", 0},
    {"damaged_at_normal_names_code_3", Line(0, {{115200, EchoResult::Damaged}, {230400, EchoResult::Damaged}}),
     LowLatency::On, VerdictKind::Speed,
     "bytes damaged at 115200: write at speed code 3 (57600) or slower, or use another adapter", 0},
    {"damaged_at_a_trial_speed_only", Line(0, {{9600, EchoResult::Damaged}}), LowLatency::On, VerdictKind::Speed,
     "bytes damaged at 9600: use another adapter", 0},
    {"silent_at_the_top_speed", Line(0, {{921600, EchoResult::NoEcho}}), LowLatency::On, VerdictKind::Speed,
     "no echo at 921600: write at speed code 6 (460800) or slower, or use another adapter", 0},
    {"top_speed_refused_by_the_adapter", Line(0, {{921600, EchoResult::Refused}}), LowLatency::On,
     VerdictKind::Speed, "speed 921600 refused by the adapter: write at speed code 6 (460800) or slower, or use "
     "another adapter", 0},
    {"lost_answers_are_named_so", Line(0, {{4800, EchoResult::Lost}}), LowLatency::On, VerdictKind::Speed,
     "answers lost at 4800: use another adapter", 0},
    {"extra_bytes_are_no_good_line", Line(0, {{1200, EchoResult::Extra}}), LowLatency::On, VerdictKind::Speed,
     "extra bytes at 1200: something besides the bridge answers on the line (a device still connected, or an "
     "adapter that echoes by itself)", 0},
    {"device_gone_outranks_everything", Line(0, {{1200, EchoResult::Damaged}, {2400, EchoResult::Gone}}),
     LowLatency::On, VerdictKind::Gone,
     "the device went away at 2400: it was disconnected during the check, which says nothing of the line; "
     "connect it and check again", 0},
    {"damage_outranks_latency", Line(16, {{460800, EchoResult::Damaged}}), LowLatency::Off, VerdictKind::Speed,
     "bytes damaged at 460800: write at speed code 5 (230400, High) or slower, or use another adapter", 16},
    {"latency_timer_that_could_not_be_lowered", Line(16), LowLatency::Off, VerdictKind::Latency,
     std::string(kLatency16) + "; low-latency mode could not be set", 16},
    {"latency_although_low_latency_mode_is_on", Line(16), LowLatency::On, VerdictKind::Latency, kLatency16, 16},
    {"latency_where_the_system_cannot_tell", Line(16), LowLatency::Unknown, VerdictKind::Latency, kLatency16, 16},
    {"shorter_latency_in_one_minute", Line(8), LowLatency::Unknown, VerdictKind::Latency,
     "latency 8 ms per answer: this adapter's latency timer makes a write take about 1 minute longer", 8},
    {"fast_adapter", Line(1.5), LowLatency::On, VerdictKind::Good, "line good", 1.5},
    // A slow speed's byte takes its wire time (9 ms at 1200); only what lies beyond it is latency.
    {"wire_time_is_no_latency", Line(0.5), LowLatency::Unknown, VerdictKind::Good, "line good", 0.5},
    {"one_slow_speed_is_no_latency_timer", OneSlowSpeed(), LowLatency::Off, VerdictKind::Good, "line good", 0.2},
};

class LineVerdictTest : public ::testing::TestWithParam<VerdictCase> {};

TEST_P(LineVerdictTest, FollowsWhatCameBack) {
    const VerdictCase& c = GetParam();
    const LineVerdict verdict = JudgeLine(c.speeds, c.lowLatency);
    EXPECT_EQ(verdict.kind, c.kind);
    EXPECT_EQ(verdict.text, c.text);
    if (c.latencyMs >= 0) {
        // Latency is compared within a small tolerance, because it comes from subtracting
        // floating-point wire times.
        EXPECT_NEAR(verdict.latencyMs, c.latencyMs, 1e-9);
    }
}

INSTANTIATE_TEST_SUITE_P(Lines, LineVerdictTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace qr5820
