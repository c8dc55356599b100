/*
 * Turns the line check's measurements into output, either an aligned text table for a person or
 * one JSON line per event. LineCheckReport keeps the port, device, round count, the JSON switch
 * and a start time taken when it is built. The caller calls Heading once, Speed once per measured
 * speed, and then either Verdict or Ended to close the run. Every JSON object is begun through
 * Object, so each one names the port, and the closing "result" object counts its seconds from
 * construction. In text mode, Heading and Speed share one row format so the columns line up, and
 * Ended prints nothing.
 */
#include "cli/line_check/line_check_report.h"

#include "cli/common/json_object.h"
#include "cli/line_check/round_trip_stats.h"

#include <cmath>
#include <optional>

namespace qr5820 {
namespace {

// speed, use, result, the two round-trip columns
constexpr const char* kRowFormat = "%7s  %-14s %-20s %16s  %16s";

// Any value that is neither On nor Off falls through to "unknown", so a JSON member always gets a
// word.
const char* LowLatencyWord(LowLatency mode) {
    switch (mode) {
        case LowLatency::On: return "on";
        case LowLatency::Off: return "off";
        case LowLatency::Unknown: break;
    }
    return "unknown";
}

// The verdict's word in JSON: a speed's fault is named as its row names it.
const char* VerdictWord(const LineVerdict& verdict) {
    // Speed and Gone take the word of the deciding speed's result, so a speed verdict reads
    // "damaged" or "lost" exactly as that speed's result column did.
    switch (verdict.kind) {
        case VerdictKind::NoEcho: return "no echo";
        case VerdictKind::Speed:
        case VerdictKind::Gone: return EchoResultWord(verdict.result);
        case VerdictKind::Latency: return "latency";
        case VerdictKind::Good: break;
    }
    return "good";
}

// Two decimals below 10 ms, where a pseudo-terminal's or a fast adapter's times lie; fewer above.
std::string MsText(double ms) {
    char text[32];
    // The nested conditional picks the format by size: 3.456 gives "3.46", 123.4 gives "123.4",
    // and 1500 gives "1500".
    std::snprintf(text, sizeof text, ms < 10 ? "%.2f" : ms < 1000 ? "%.1f" : "%.0f", ms);
    return text;
}

// A time that was not measured is null.
void Ms(JsonObject& object, const char* name, std::optional<double> ms) {
    // Measured times get three decimals in JSON, more than the text table shows.
    if (ms)
        object.Fixed(name, *ms, 3);
    else
        object.Null(name);
}

std::string TimesText(const std::vector<double>& ms) {
    const auto median = MedianMs(ms), worst = WorstMs(ms);
    // Median and worst come from the same vector, so both are empty or both are set; dereferencing
    // worst below depends on that. No times gives an empty column.
    if (!median) return {};
    char text[48];
    // For times {1.2, 1.5, 3.0} the median is 1.5 and the worst 3.0, giving " 1.50 /  3.00 ms"
    // with each number padded to five places.
    std::snprintf(text, sizeof text, "%5s / %5s ms", MsText(*median).c_str(), MsText(*worst).c_str());
    return text;
}

// The row's result with the counts that JSON gives as members, so that both say the same.
std::string ResultText(const SpeedMeasure& m) {
    // The closing parenthesis rides in this suffix. Damaged with bytesDamaged 3 and bytesSent 40
    // reads "damaged (3 of 40)".
    const std::string of = " of " + std::to_string(m.bytesSent) + ")";
    switch (m.result) {
        case EchoResult::Damaged: return "damaged (" + std::to_string(m.bytesDamaged) + of;
        case EchoResult::Lost: return "lost (" + std::to_string(m.bytesMissing) + of;
        // lateMs is rounded to whole milliseconds for the row; JSON keeps it as late_ms with three
        // decimals.
        case EchoResult::Late: return "late (" + std::to_string(std::lround(m.lateMs)) + " ms)";
        case EchoResult::Extra: return "extra bytes (" + std::to_string(m.bytesExtra) + ")";
        case EchoResult::Refused: return "speed refused";
        case EchoResult::Intact:
        case EchoResult::NoEcho:
        case EchoResult::Gone: break;
    }
    // These results carry no counts, so the row shows only the plain word.
    return EchoResultWord(m.result);
}

}  // namespace

// started_ is set by its member initializer here, so every later "seconds" counts from the
// report's construction.
LineCheckReport::LineCheckReport(std::FILE* out, bool json, std::string port, std::string device, int rounds)
    : out_(out), json_(json), port_(std::move(port)), device_(std::move(device)), rounds_(rounds) {}

// A closed pipe or a full disk only makes the printing fail; the check still ends and puts the port back.
void LineCheckReport::Print(const std::string& text) {
    std::fputs(text.c_str(), out_);
    // Flushing after each piece makes every row appear as soon as its speed is measured, even when
    // out_ is a file.
    std::fflush(out_);
}

JsonObject LineCheckReport::Object(const char* event) const {
    JsonObject object = JsonEvent(event);
    object.String("port", port_);
    return object;
}

JsonObject LineCheckReport::Result(const char* outcome, int exitStatus, const std::string& detail) const {
    JsonObject object = Object("result");
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started_).count();
    object.String("device", device_)
        .String("outcome", outcome)
        .Integer("exit_status", exitStatus)
        .String("detail", detail)
        .Fixed("seconds", seconds, 3);
    return object;
}

void LineCheckReport::Heading(const std::string& device, size_t speeds, LowLatency lowLatency) {
    // JSON has no heading; every speed object and the result object stand alone.
    if (json_) return;
    std::string text = "Checking the line through " + device + " at " + std::to_string(speeds) + " speeds, 8N2";
    // The mode is named only when the system reported it.
    if (lowLatency != LowLatency::Unknown)
        text += std::string(" (low-latency mode ") + LowLatencyWord(lowLatency) + ")";
    char header[160];
    // The column titles go through the same row format as the rows, so they align; the frame
    // column is titled with the actual frame size.
    std::snprintf(header, sizeof header, kRowFormat, "speed", "use", "result", "1 byte",
                  (std::to_string(FrameBytes()) + " bytes").c_str());
    Print(text + ".\nRound trips, median / worst of " + std::to_string(rounds_) + ":\n" + header + "\n");
}

void LineCheckReport::Speed(const SpeedMeasure& m) {
    if (json_) {
        JsonObject object = Object("speed");
        object.Integer("baud", m.speed.baud).Bool("trial", m.speed.trial);
        // A speed code of 0 means the speed is only a trial speed, so the member is written as
        // null rather than 0.
        if (m.speed.speedCode)
            object.Integer("speed_code", m.speed.speedCode);
        else
            object.Null("speed_code");
        object.String("result", EchoResultWord(m.result))
            .Integer("bytes_sent", m.bytesSent)
            .Integer("bytes_intact", m.bytesIntact)
            .Integer("bytes_damaged", m.bytesDamaged)
            .Integer("bytes_missing", m.bytesMissing)
            .Integer("bytes_extra", m.bytesExtra)
            .Bool("answer_lost", m.answerLost);
        // A lateMs of 0 means no answer came late, so it is written as null.
        Ms(object, "late_ms", m.lateMs > 0 ? std::optional<double>(m.lateMs) : std::nullopt);
        // A speed whose rounds stopped early may have no times at all; each such member is then
        // null.
        Ms(object, "byte_median_ms", MedianMs(m.byteMs));
        Ms(object, "byte_worst_ms", WorstMs(m.byteMs));
        Ms(object, "frame_median_ms", MedianMs(m.frameMs));
        Ms(object, "frame_worst_ms", WorstMs(m.frameMs));
        Print(object.Line());
        return;
    }
    char row[200];
    std::snprintf(row, sizeof row, kRowFormat, std::to_string(m.speed.baud).c_str(),
                  SpeedUseText(m.speed).c_str(), ResultText(m).c_str(), TimesText(m.byteMs).c_str(),
                  TimesText(m.frameMs).c_str());
    std::string text = row;
    // The speed column always holds the baud digits, so find_last_not_of always finds a character
    // here.
    text.erase(text.find_last_not_of(' ') + 1);  // a row without times keeps no blanks at its end
    Print(text + "\n");
}

void LineCheckReport::Verdict(const LineVerdict& verdict, LowLatency lowLatency, int exitStatus) {
    if (!json_) {
        Print(verdict.text + "\n");
        return;
    }
    // A verdict carries no detail, so the result object gets an empty one.
    JsonObject object = Result("checked", exitStatus, "");
    object.String("verdict", VerdictWord(verdict)).String("text", verdict.text);
    Ms(object, "latency_ms", verdict.latencyMs);
    Print(object.String("low_latency", LowLatencyWord(lowLatency)).Line());
}

void LineCheckReport::Ended(const char* outcome, const std::string& detail, int exitStatus) {
    // In text mode nothing is printed here; the caller reports the ending elsewhere.
    if (json_) Print(Result(outcome, exitStatus, detail).Line());
}

}  // namespace qr5820
