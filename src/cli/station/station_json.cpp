/*
 * Turns each station event into one JSON object on a line of its own, written and flushed at once,
 * and every object starts with the event name and the slot's name and port. One mutex serializes
 * all calls, so lines written by slots on different threads never interleave. Progress is thinned
 * to one object per whole percent per slot, and a Changed event clears that memory for its slot.
 * Totals are only remembered; Close writes them once, as the last line.
 */
#include "cli/station/station_json.h"

#include "cli/common/icon_name.h"
#include "cli/station/slot_text.h"

namespace qr5820 {
namespace {

// Notice and Close pass a default SlotView, so their slot and port members come from empty
// strings.
JsonObject Event(const char* event, const SlotView& slot) {
    JsonObject object = JsonEvent(event);
    object.String("slot", slot.slot).String("port", slot.port);
    return object;
}

}  // namespace

// Every caller holds mutex_; the flush after each line lets a script reading the pipe see each
// event as soon as it happens.
void StationJson::Emit(const JsonObject& object) {
    std::fputs(object.Line().c_str(), out_);
    std::fflush(out_);
}

void StationJson::Changed(const SlotView& slot) {
    std::lock_guard lock(mutex_);
    // -1 matches no percent, so after any state change the slot's next Progress is sent even if
    // its percent has not moved.
    percent_[slot.slot] = -1;
    Emit(Event("slot", slot)
             .String("state", SlotStateName(slot.state))
             .String("model", slot.model)
             .String("before", slot.before)
             .String("after", slot.after)
             .String("outcome", slot.outcome));
}

void StationJson::Progress(const SlotView& slot) {
    // Without a range no percent exists, and this also keeps the division below from dividing by
    // zero.
    if (slot.maximum <= 0) return;
    // Widened before multiplying so that position * 100 cannot overflow an int; 37 of 512 blocks
    // gives 3700 / 512 = 7, truncated.
    const int percent = static_cast<int>(static_cast<long long>(slot.position) * 100 / slot.maximum);
    std::lock_guard lock(mutex_);
    // One object per percent is plenty for a script and keeps the stream small.
    if (percent_[slot.slot] == percent) return;
    percent_[slot.slot] = percent;
    Emit(Event("progress", slot)
             .Integer("position", slot.position)
             .Integer("maximum", slot.maximum)
             .Fixed("bytes_per_second", slot.bytesPerSecond, 0));
}

void StationJson::Step(const SlotView& slot, const std::string& step) {
    std::lock_guard lock(mutex_);
    Emit(Event("step", slot).String("step", step));
}

void StationJson::Message(const SlotView& slot, const std::string& title, const std::string& text, BoxIcon icon) {
    std::lock_guard lock(mutex_);
    Emit(Event("message", slot).String("title", title).String("text", text).String("icon", IconName(icon)));
}

void StationJson::Detail(const SlotView& slot, const std::string& text) {
    std::lock_guard lock(mutex_);
    Emit(Event("detail", slot).String("text", text));
}

void StationJson::Result(const SlotView& slot, const AttemptEnd& end) {
    std::lock_guard lock(mutex_);
    // The members every command's result begins with; the slot names its device by the path it opens.
    Emit(Event("result", slot)
             .String("device", slot.port)
             .String("outcome", end.outcome)
             .Integer("exit_status", end.exitStatus)
             .String("detail", end.detail)
             .Fixed("seconds", end.seconds, 3)
             .String("model", slot.model)
             .String("before", slot.before)
             .String("after", slot.after));
}

void StationJson::Notice(const std::string& text) {
    std::lock_guard lock(mutex_);
    Emit(Event("notice", SlotView{}).String("text", text));
}

void StationJson::Totals(const StationTotals& totals) {
    std::lock_guard lock(mutex_);
    // Only kept; the counters reach the stream once, in the summary that Close writes.
    totals_ = totals;
}

void StationJson::Close() {
    std::lock_guard lock(mutex_);
    // radios_per_hour uses the last Totals call: 12 completed in 1.5 hours gives 8.0, and with no
    // Totals yet hours is 0, which gives 0.
    JsonObject summary = Event("summary", SlotView{});
    summary.Integer("completed", totals_.completed)
        .Integer("failed", totals_.failed)
        .Integer("refused", totals_.refused)
        .Integer("running", totals_.running)
        .Fixed("radios_per_hour", RadiosPerHour(totals_), 1);
    Emit(summary);
}

}  // namespace qr5820
