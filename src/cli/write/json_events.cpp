/*
 * Turns each write event into one JSON object that Event begins with the port, written to out_ as
 * a single flushed line. A mutex serialises every call, so ports written at once never interleave
 * their lines. Progress is kept per port: ProgressRange resets that port's Bar, and Progress emits
 * only when the whole percent changes, with a rate timed from the first valid position.
 */
#include "cli/write/json_events.h"

#include "cli/common/icon_name.h"
#include "cli/terminal/progress_display.h"
#include "protocol/speed_codes.h"

namespace qr5820 {

namespace {

JsonObject Event(const char* event, const std::string& port) {
    JsonObject object = JsonEvent(event);
    object.String("port", port);
    return object;
}

}  // namespace

void JsonEvents::Emit(const JsonObject& object) {
    // Flushing after every object lets a reader on a pipe see each event as it happens.
    std::fputs(object.Line().c_str(), out_);
    std::fflush(out_);
}

void JsonEvents::Start(const WriteStart& start) {
    std::lock_guard lock(mutex_);
    Emit(Event("start", start.port)
             .String("device", start.device)
             .String("title", start.title)
             .String("firmware_version", start.firmwareVersion)
             .String("checksum", start.checksum)
             .Integer("speed_code", start.speedCode)
             .Integer("baud", BaudForSpeedCode(start.speedCode)));
}

void JsonEvents::Notice(const std::string& port, const std::string& text) {
    std::lock_guard lock(mutex_);
    Emit(Event("notice", port).String("text", text));
}

void JsonEvents::Step(const std::string& port, const std::string& name) {
    std::lock_guard lock(mutex_);
    Emit(Event("step", port).String("step", name));
}

void JsonEvents::Box(const std::string& port, const std::string& title, const std::string& text, BoxIcon icon) {
    std::lock_guard lock(mutex_);
    Emit(Event("message", port).String("title", title).String("text", text).String("icon", IconName(icon)));
}

void JsonEvents::Answer(const std::string& port, BoxAnswer answer, const std::string& how) {
    std::lock_guard lock(mutex_);
    // Only Ok is reported as "ok"; any other answer is reported as "cancel".
    Emit(Event("answer", port).String("answer", answer == BoxAnswer::Ok ? "ok" : "cancel").String("how", how));
}

void JsonEvents::ProgressRange(const std::string& port, int maximum) {
    std::lock_guard lock(mutex_);
    // Replacing the Bar resets lastPercent and the start time, so a second range begins at 0% with
    // a fresh rate.
    bars_[port] = Bar{maximum};
}

void JsonEvents::Progress(const std::string& port, int position) {
    std::lock_guard lock(mutex_);
    // operator[] creates an empty Bar for a port with no range yet; its maximum of 0 then drops
    // every position.
    Bar& bar = bars_[port];
    if (bar.maximum <= 0 || position < 0 || position > bar.maximum) return;
    if (!bar.started) {
        bar.start = std::chrono::steady_clock::now();
        bar.started = true;
    }
    // One object per percent is plenty for a script and keeps the stream small.
    const int percent = static_cast<int>(static_cast<long long>(position) * 100 / bar.maximum);
    if (percent == bar.lastPercent) return;
    bar.lastPercent = percent;
    // Elapsed time counts from the first accepted position, not from ProgressRange.
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - bar.start).count();
    Emit(Event("progress", port)
             .Integer("position", position)
             .Integer("maximum", bar.maximum)
             .Fixed("bytes_per_second", ProgressDisplay::BytesPerSecond(position, elapsed), 0));
}

void JsonEvents::Detail(const std::string& port, const std::string& text) {
    std::lock_guard lock(mutex_);
    Emit(Event("detail", port).String("text", text));
}

void JsonEvents::Result(const WriteResult& result) {
    std::lock_guard lock(mutex_);
    Emit(Event("result", result.port)
             .String("device", result.device)
             .String("outcome", result.outcome)
             .Integer("exit_status", result.exitStatus)
             .String("detail", result.detail)
             .Fixed("seconds", result.seconds, 3));
}

// Every Write has already reported its own result; a script reads the last "result" of each port.
void JsonEvents::Summary(const std::vector<WriteResult>&) {}

// The JSON goes elsewhere; only a question's prompt shares that terminal.
void JsonEvents::EndTypedLine() {
    // Only a newline goes to stderr here; stdout carries nothing but JSON objects.
    std::fputs("\n", stderr);
    std::fflush(stderr);
}

}  // namespace qr5820
