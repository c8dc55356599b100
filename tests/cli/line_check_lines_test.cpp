// Every row `qr5820 line-check` prints for one speed, as text and as JSON from the same measure: the two say
// the same result and the same counts.

#include "cli/line_check/line_check_plan.h"
#include "cli/line_check/line_check_report.h"
#include "cli/line_check/line_probe.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

namespace qr5820 {
namespace {

// What a report prints, through a memory stream.
template <typename Print>
std::string Printed(bool json, Print print) {
    // open_memstream grows its buffer as the stream is written, and buffer and size hold the final
    // text only after fclose. The report lives in an inner block so that anything it writes when
    // destroyed lands in the stream before it is closed.
    char* buffer = nullptr;
    size_t size = 0;
    std::FILE* out = open_memstream(&buffer, &size);
    {
        LineCheckReport report(out, json, "/dev/ttyUSB0", "/dev/ttyUSB0", 5);
        print(report);
    }
    std::fclose(out);
    std::string text(buffer, size);
    std::free(buffer);
    return text;
}

// A baud that is not in the checked list gives a value-initialized CheckSpeed.
CheckSpeed At(uint32_t baud) {
    for (const CheckSpeed& speed : LineCheckSpeeds())
        if (speed.baud == baud) return speed;
    return {};
}

// A speed's counts after five single bytes and five frames: intact unless changed below.
SpeedMeasure Measured(uint32_t baud, size_t damaged = 0, size_t missing = 0, size_t extra = 0, double lateMs = 0) {
    SpeedMeasure m;
    m.speed = At(baud);
    // Five single bytes plus five frames. The rows' "of 680" follows from 5 + 5 × 135 frame bytes,
    // and the lost row's 135 missing bytes make up one frame.
    m.bytesSent = 5 + 5 * FrameBytes();
    m.bytesDamaged = damaged;
    m.bytesMissing = missing;
    m.bytesIntact = m.bytesSent - damaged - missing;
    m.bytesExtra = extra;
    m.lateMs = lateMs;
    // Any missing byte marks the answer lost. Frame timings are filled in only when nothing is
    // missing or late, so the lost and late rows print a single timing column.
    m.answerLost = missing > 0;
    m.byteMs = {1.0, 1.0, 1.0, 1.0, 1.0};
    if (missing == 0 && lateMs == 0) m.frameMs = {2.0, 2.0, 2.0, 2.0, 2.0};
    m.result = ResultOf(m, false, false);
    return m;
}

struct RowCase {
    const char* name;
    SpeedMeasure measure;
    std::string row;            // the text row, whole
    std::vector<std::string> json;  // members the JSON object must hold
};

// gtest calls this to name a failing parameter by its case name instead of dumping the struct's
// bytes.
void PrintTo(const RowCase& c, std::ostream* os) { *os << c.name; }

SpeedMeasure Silent(uint32_t baud) {
    SpeedMeasure m;
    m.speed = At(baud);
    // One byte is sent and none comes back, with no timings, so the row shows only the speed, its
    // use and the result.
    m.bytesSent = 1;
    m.bytesMissing = 1;
    m.answerLost = true;
    m.result = ResultOf(m, false, false);
    return m;
}

SpeedMeasure Gone(uint32_t baud) {
    SpeedMeasure m = Silent(baud);
    // Gone differs from Silent only in the first flag passed to ResultOf, and that flag turns the
    // no-echo row into "device gone".
    m.result = ResultOf(m, true, false);
    return m;
}

// The text columns have fixed widths. A late answer of 612.4 ms prints as 612 ms in text, while
// the JSON keeps three places (612.400). An intact row's late_ms is null.
const RowCase kCases[] = {
    {"intact", Measured(9600), "   9600  trial          intact                1.00 /  1.00 ms   2.00 /  2.00 ms",
     {"\"result\":\"intact\"", "\"bytes_damaged\":0", "\"bytes_missing\":0", "\"bytes_extra\":0", "\"late_ms\":null"}},
    {"damaged_counts_changed_bytes_only", Measured(460800, 3),
     " 460800  code 6         damaged (3 of 680)    1.00 /  1.00 ms   2.00 /  2.00 ms",
     {"\"result\":\"damaged\"", "\"bytes_damaged\":3", "\"bytes_missing\":0"}},
    // The answer that did not come back is no damage: text and JSON both say lost, with the same count.
    {"lost_answer", Measured(115200, 0, 135), " 115200  code 4 Normal  lost (135 of 680)     1.00 /  1.00 ms",
     {"\"result\":\"lost\"", "\"bytes_damaged\":0", "\"bytes_missing\":135", "\"answer_lost\":true"}},
    {"late_answer", Measured(1200, 0, 0, 0, 612.4), "   1200  trial          late (612 ms)         1.00 /  1.00 ms",
     {"\"result\":\"late\"", "\"late_ms\":612.400", "\"bytes_missing\":0"}},
    {"extra_bytes_are_not_intact", Measured(19200, 0, 0, 12),
     "  19200  trial, code 1  extra bytes (12)      1.00 /  1.00 ms   2.00 /  2.00 ms",
     {"\"result\":\"extra bytes\"", "\"bytes_extra\":12"}},
    {"no_echo", Silent(921600), " 921600  code 7         no echo", {"\"result\":\"no echo\"", "\"bytes_missing\":1"}},
    {"device_gone", Gone(2400), "   2400  trial          device gone", {"\"result\":\"device gone\""}},
};

class LineCheckRowTest : public ::testing::TestWithParam<RowCase> {};

TEST_P(LineCheckRowTest, TextAndJsonAgree) {
    const RowCase& c = GetParam();
    EXPECT_EQ(Printed(false, [&](LineCheckReport& r) { r.Speed(c.measure); }), c.row + "\n");
    const std::string json = Printed(true, [&](LineCheckReport& r) { r.Speed(c.measure); });
    // JSON members are checked only as substrings, so their order and any further members are left
    // free. The text row is compared whole, including its closing newline.
    for (const std::string& member : c.json) EXPECT_NE(json.find(member), std::string::npos) << member << "\n" << json;
}

INSTANTIATE_TEST_SUITE_P(Rows, LineCheckRowTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(LineCheckVerdictLine, JsonNamesTheDecidingResult) {
    // An intact 1200 and a lost 2400 give a "lost" verdict. The JSON carries both the verdict kind
    // and the same sentence the text prints.
    const LineVerdict verdict = JudgeLine({{1200, EchoResult::Intact, 9.2}, {2400, EchoResult::Lost, 0}}, LowLatency::On);
    const std::string text = Printed(false, [&](LineCheckReport& r) { r.Verdict(verdict, LowLatency::On, 1); });
    const std::string json = Printed(true, [&](LineCheckReport& r) { r.Verdict(verdict, LowLatency::On, 1); });
    EXPECT_EQ(text, "answers lost at 2400: use another adapter\n");
    EXPECT_NE(json.find("\"verdict\":\"lost\""), std::string::npos) << json;
    EXPECT_NE(json.find("\"text\":\"answers lost at 2400: use another adapter\""), std::string::npos) << json;
}

}  // namespace
}  // namespace qr5820
