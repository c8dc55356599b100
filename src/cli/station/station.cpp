/*
 * Runs the station: slots are made as fixed ports are added or as the device watch reports
 * devices, a watcher thread applies device events, and a controls thread reads keys or JSON
 * control lines. The slot map, the order list and the stopping and ended flags are shared between
 * these threads under mutex_. Run waits on changed_ until stopping_ is set and every slot is idle.
 * Stop and each slot's attemptEnded callback notify changed_ so that Run checks again. The first
 * Interrupt calls Stop; later ones apply each slot's own interrupt rule.
 */
#include "cli/station/station.h"

#include "cli/common/interrupt_rule.h"
#include "cli/common/port_arguments.h"
#include "cli/station/control_line.h"
#include "cli/terminal/input_wait.h"
#include "cli/terminal/key_input.h"
#include "platform/port_details.h"

#include <filesystem>

namespace qr5820 {
namespace {

// The keys of the slots in the order they appear, as the table shows them.
constexpr std::string_view kKeys = "123456789abcdefghijklmnopqrstuvwxyz";
// How often the input threads look whether the station has ended.
constexpr int kInputPollMs = 200;

// The text after the last slash or backslash; a path with neither comes back whole, so a watched
// slot is named by its entry in the folder.
std::string BaseName(const std::string& path) {
    const size_t separator = path.find_last_of("/\\");
    return separator == std::string::npos ? path : path.substr(separator + 1);
}

// The device a link leads to, whose USB ids the system knows.
std::string Resolved(const std::string& path) {
    // canonical follows a link such as a by-path entry to the real device; on any error the path
    // is kept as given.
    std::error_code error;
    const std::filesystem::path target = std::filesystem::canonical(path, error);
    return error ? path : target.string();
}

}  // namespace

Station::Station(const SlotContext& context) : context_(context) {
    // Set before any slot exists, since SlotFor hands context_ to every slot; an ended attempt
    // wakes Run so that it checks its stop condition again.
    context_.attemptEnded = [this] {
        std::lock_guard lock(mutex_);
        changed_.notify_all();
    };
}

Station::~Station() {
    {
        // ended_ is set under the lock so that the helper loops see it; interrupting the watch
        // then unblocks the watcher's Wait so that both joins can return.
        std::lock_guard lock(mutex_);
        ended_ = true;
    }
    if (watch_) watch_->Interrupt();
    if (watcher_.joinable()) watcher_.join();
    if (controls_.joinable()) controls_.join();
    // Each slot's thread ends with it; by now none runs an attempt.
    slots_.clear();
}

StationSlot& Station::SlotFor(const std::string& name, const std::string& port, bool serial) {
    auto found = slots_.find(name);
    if (found != slots_.end()) return *found->second;
    // Keys go to the slots a radio can arrive in, not to what is ignored.
    const bool keyLeft = keysGiven_ < static_cast<int>(kKeys.size());
    const std::string key = serial && keyLeft ? std::string(1, kKeys[keysGiven_++]) : "";
    auto slot = std::make_unique<StationSlot>(name, port, key, context_);
    // A slot that first appears after a stop never arms.
    if (stopping_) slot->StopArming();
    StationSlot& added = *slot;
    // order_ keeps the order of appearance, for key lookup, Stop and Run; slots_ owns the slots.
    order_.push_back(&added);
    slots_.emplace(name, std::move(slot));
    return added;
}

StationSlot* Station::FindSlot(const std::string& nameOrKey) {
    for (StationSlot* slot : order_)
        if (slot->Name() == nameOrKey || slot->Key() == nameOrKey) return slot;
    return nullptr;
}

void Station::AddFixedPorts(const std::vector<std::string>& ports) {
    std::lock_guard lock(mutex_);
    // atStart false: fixed ports are not treated like devices already present when a watch starts.
    for (const std::string& port : ports) SlotFor(port, port, true).Appeared(/*atStart=*/false);
    context_.events.Notice("Searching for radios at " + std::to_string(ports.size()) +
                           (ports.size() == 1 ? " port" : " ports"));
}

bool Station::Watch(const std::string& folder, const std::vector<UsbId>& only, std::string& error) {
    only_ = only;
    watch_ = WatchDevices(folder, error);
    if (!watch_) return false;
    std::lock_guard lock(mutex_);
    // Devices present now are applied with atStart true, which leaves them alone unless
    // --include-present was given.
    const std::vector<DeviceEvent> present = watch_->Present();
    for (const DeviceEvent& event : present) Apply(event, /*atStart=*/true);
    size_t serial = 0;
    // Only arrivals are counted; devices the watch already ignores are not part of the notice.
    for (const DeviceEvent& event : present) serial += event.change == DeviceChange::Arrived ? 1 : 0;
    std::string notice = "Watching " + (folder.empty() ? std::string("the serial ports") : folder) + " for radios";
    if (serial > 0 && !context_.includePresent)
        notice += "; the " + std::to_string(serial) +
                  (serial == 1 ? " device there now is" : " devices there now are") +
                  " left alone (--include-present writes them)";
    context_.events.Notice(notice);
    watcher_ = std::thread([this] { FollowDevices(); });
    return true;
}

void Station::Apply(const DeviceEvent& event, bool atStart) {
    const std::string name = BaseName(event.path);
    switch (event.change) {
        case DeviceChange::Arrived: {
            StationSlot& slot = SlotFor(name, event.path, true);
            // The --only filter judges the resolved device's description; a non-empty refusal
            // keeps the slot but ignores it with that reason.
            const std::string refusal = OnlyRefusal(only_, DescribePort(Resolved(event.path)));
            if (refusal.empty()) slot.Appeared(atStart);
            else slot.Ignore(refusal);
            return;
        }
        case DeviceChange::Ignored: SlotFor(name, event.path, false).Ignore(event.why); return;
        case DeviceChange::Left:
            // A departure of an unknown name is dropped.
            if (StationSlot* slot = FindSlot(name)) slot->Vanished();
            return;
    }
}

void Station::FollowDevices() {
    for (;;) {
        // Wait blocks outside the lock; ended_ is checked after each wake, so the Interrupt in Run
        // or the destructor ends this loop.
        const std::vector<DeviceEvent> events = watch_->Wait();
        std::lock_guard lock(mutex_);
        if (ended_) return;
        for (const DeviceEvent& event : events) Apply(event, /*atStart=*/false);
    }
}

void Station::TakeControls(std::FILE* in, bool json) {
    if (json) {
        // Unbuffered, so that a wait for input sees every line that is there, not only the first.
        std::setvbuf(in, nullptr, _IONBF, 0);
        controls_ = std::thread([this, in] { ReadControlLines(in); });
    } else {
        controls_ = std::thread([this, in] { ReadKeys(in); });
    }
}

void Station::ReadKeys(std::FILE* in) {
    const std::unique_ptr<KeyInput> keys = KeyInput::Open(in);
    if (!keys) return;
    while (!Ended()) {
        // The timeout lets the loop check Ended every 200 ms; 0 means no key came.
        const int key = keys->Next(kInputPollMs);
        if (key == 0) continue;
        std::lock_guard lock(mutex_);
        if (StationSlot* slot = FindSlot(std::string(1, static_cast<char>(key)))) slot->Toggle();
    }
}

void Station::ReadControlLines(std::FILE* in) {
    std::string line;
    while (!Ended()) {
        if (!InputReady(in, kInputPollMs)) continue;
        const int c = std::fgetc(in);
        if (c == EOF) return;  // no more control lines; the station goes on
        if (c != '\n') {
            line += static_cast<char>(c);
            continue;
        }
        // A line is parsed only at its newline; partial text waits in line across polls.
        const std::optional<ControlLine> control = ParseControlLine(line);
        const std::string given = line;
        line.clear();
        if (!control) {
            context_.events.Notice("control line not understood: " + given);
        } else if (control->control == "stop") {
            std::lock_guard lock(mutex_);
            // A second stop line changes nothing; only a real interrupt goes past the first stop.
            if (!stopping_) Stop();
        } else {
            std::lock_guard lock(mutex_);
            StationSlot* slot = FindSlot(control->slot);
            if (!slot) context_.events.Notice("no slot " + control->slot);
            else if (control->control == "arm") slot->Arm();
            else slot->Disarm();
        }
    }
}

bool Station::Ended() const {
    std::lock_guard lock(mutex_);
    return ended_;
}

void Station::Interrupt() {
    std::lock_guard lock(mutex_);
    // The first interrupt only stops arming; from the second on, each slot applies its interrupt
    // rule.
    if (!stopping_) return Stop();
    bool warned = false;
    for (StationSlot* slot : order_) {
        const InterruptEffect effect = slot->Interrupt();
        // The flash warning is given once, however many slots answer Warn.
        if (effect == InterruptEffect::Warn && !warned) {
            context_.events.Notice(kFlashBeingWrittenText);
            warned = true;
        }
        if (effect == InterruptEffect::Abandon)
            context_.events.Notice(slot->Name() + ": Abandoning the write after the block in flight.");
    }
}

void Station::Stop() {
    // Called with mutex_ held, from Interrupt or a stop control line.
    stopping_ = true;
    int running = 0;
    for (StationSlot* slot : order_)
        if (slot->StopArming()) ++running;
    const std::string going = running == 1 ? " write goes on to its end." : " writes go on to their end.";
    context_.events.Notice(running == 0 ? std::string("Stopping: no write is running.")
                                        : "Stopping: no slot is armed any more; " + std::to_string(running) + going);
    // With nothing running, this wake lets Run end at once.
    changed_.notify_all();
}

int Station::Run() {
    {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] {
            // Before a stop the station never ends, even with every slot idle.
            if (!stopping_) return false;
            for (StationSlot* slot : order_)
                if (!slot->Idle()) return false;
            return true;
        });
        // Set under the lock, before the joins, so that each helper loop sees it on its next
        // check.
        ended_ = true;
    }
    if (watch_) watch_->Interrupt();
    if (watcher_.joinable()) watcher_.join();
    if (controls_.joinable()) controls_.join();
    // Slots are freed only after both helper threads are joined, so that neither looks up a freed
    // slot.
    slots_.clear();
    order_.clear();
    const StationTotals totals = context_.tally.Totals();
    context_.events.Totals(totals);
    context_.events.Close();
    // Refusals and cancellations do not count; only failed attempts give status 1.
    return totals.failed > 0 ? 1 : 0;
}

}  // namespace qr5820
