/*
 * Writes one JSON object per line to out_ for each event of a radio's write: start, notice, step,
 * message box, answer, progress, detail and result, each beginning with "event" and "port". Every
 * public method takes mutex_ and then calls Emit, which builds the whole line and flushes it at
 * once, so lines from radios on different threads never interleave. Progress keeps one Bar per
 * port in bars_, which ProgressRange replaces. Summary prints nothing, because each result has
 * already gone out.
 */
#include "cli/common/json_events.h"

#include "cli/terminal/progress_display.h"

namespace qr5820 {

std::string JsonString(const std::string& text) {
    std::string out = "\"";
    for (unsigned char c : text) {
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default:
                if (c < 0x20) {
                    char escaped[8];
                    std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
                    out += escaped;
                } else {
                    out += static_cast<char>(c);
                }
        }
    }
    return out + "\"";
}

const char* IconName(BoxIcon icon) {
    switch (icon) {
        case BoxIcon::None: return "none";
        case BoxIcon::Information: return "information";
        case BoxIcon::Warning: return "warning";
        case BoxIcon::Error: return "error";
        case BoxIcon::Question: return "question";
    }
    // Reached only by a value that is none of the enumerators, such as a cast integer.
    return "none";
}

// Runs with mutex_ already held by the caller. members is JSON members without braces and goes
// after a comma, so an empty string leaves only event and port. The flush lets a reading script
// see each line as it happens.
void JsonEvents::Emit(const char* event, const std::string& port, const std::string& members) {
    std::string line = "{\"event\":" + JsonString(event) + ",\"port\":" + JsonString(port);
    if (!members.empty()) line += "," + members;
    line += "}\n";
    std::fputs(line.c_str(), out_);
    std::fflush(out_);
}

void JsonEvents::Start(const std::string& port, const std::string& firmware, const std::string& checksum) {
    std::lock_guard lock(mutex_);
    Emit("start", port, "\"firmware\":" + JsonString(firmware) + ",\"checksum\":" + JsonString(checksum));
}

void JsonEvents::Notice(const std::string& port, const std::string& text) {
    std::lock_guard lock(mutex_);
    Emit("notice", port, "\"text\":" + JsonString(text));
}

void JsonEvents::Step(const std::string& port, const std::string& name) {
    std::lock_guard lock(mutex_);
    Emit("step", port, "\"step\":" + JsonString(name));
}

void JsonEvents::Box(const std::string& port, const std::string& title, const std::string& text, BoxIcon icon) {
    std::lock_guard lock(mutex_);
    Emit("message", port,
         "\"title\":" + JsonString(title) + ",\"text\":" + JsonString(text) + ",\"icon\":" + JsonString(IconName(icon)));
}

void JsonEvents::Answer(const std::string& port, BoxAnswer answer, const std::string& how) {
    std::lock_guard lock(mutex_);
    Emit("answer", port,
         "\"answer\":" + JsonString(answer == BoxAnswer::Ok ? "ok" : "cancel") + ",\"how\":" + JsonString(how));
}

void JsonEvents::ProgressRange(const std::string& port, int maximum) {
    std::lock_guard lock(mutex_);
    // Building a fresh Bar from maximum alone discards the earlier bar's start time and last
    // percent, so a new range times and counts from zero again.
    bars_[port] = Bar{maximum};
}

void JsonEvents::Progress(const std::string& port, int position) {
    std::lock_guard lock(mutex_);
    Bar& bar = bars_[port];
    // A position outside 0..maximum, or a bar with no positive maximum, emits nothing. This
    // includes a port never given a range, since operator[] above creates its bar.
    if (bar.maximum <= 0 || position < 0 || position > bar.maximum) return;
    if (!bar.started) {
        bar.start = std::chrono::steady_clock::now();
        bar.started = true;
    }
    // One object per percent is plenty for a script and keeps the stream small.
    const int percent = static_cast<int>(static_cast<long long>(position) * 100 / bar.maximum);
    // The percent is truncated: position 1536 of 4096 gives 153600 / 4096 = 37. Widening to long
    // long first keeps position * 100 from overflowing int. Further positions inside the same
    // percent are dropped here.
    if (percent == bar.lastPercent) return;
    bar.lastPercent = percent;
    // Elapsed time counts from the first accepted position, not from ProgressRange.
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - bar.start).count();
    char members[160];
    std::snprintf(members, sizeof members, "\"position\":%d,\"maximum\":%d,\"bytes_per_second\":%.0f", position,
                  bar.maximum, ProgressDisplay::BytesPerSecond(position, elapsed));
    Emit("progress", port, members);
}

void JsonEvents::Detail(const std::string& port, const std::string& text) {
    std::lock_guard lock(mutex_);
    Emit("detail", port, "\"text\":" + JsonString(text));
}

void JsonEvents::Result(const WriteResult& result) {
    std::lock_guard lock(mutex_);
    char seconds[32];
    // Three decimals, so 12.3456 s is printed as 12.346.
    std::snprintf(seconds, sizeof seconds, "%.3f", result.seconds);
    Emit("result", result.port,
         "\"exit_status\":" + std::to_string(result.exitStatus) + ",\"outcome\":" + JsonString(result.outcome) +
             ",\"detail\":" + JsonString(result.detail) + ",\"seconds\":" + seconds);
}

// Every Write has already reported its own result; a script reads the last "result" of each port.
void JsonEvents::Summary(const std::vector<WriteResult>&) {}

}  // namespace qr5820
