/*
 * Plans what line-check sends: the list of speeds to test and the bytes of each test pattern.
 * LineCheckSpeeds merges the trial bauds with the speed-code table into one ascending list.
 * SpeedUseText labels each speed. TestPattern cuts consecutive slices from one fixed byte cycle.
 */
#include "cli/line_check/line_check_plan.h"

#include "protocol/loader_link.h"
#include "protocol/protocol_constants.h"
#include "protocol/block_frame.h"
#include "protocol/speed_codes.h"
#include "update/updater_state.h"

#include <algorithm>

namespace qr5820 {
namespace {

// Odd, so that multiplying by it runs through every byte value once; neighbours in the cycle then differ
// in many bits, which a marginal line gets wrong sooner than a slow count.
constexpr unsigned kSpread = 167;
constexpr unsigned kFirstValue = 0x55;

std::vector<uint8_t> PatternCycle() {
    std::vector<uint8_t> cycle;
    for (unsigned i = 0; i < 256; ++i) {
        // The cast wraps modulo 256: i=0 gives 0x55, i=1 gives 85+167=252 (0xFC), and i=2 gives
        // 419-256=163 (0xA3).
        const auto value = static_cast<uint8_t>(kFirstValue + i * kSpread);
        if (!InEntryCommand(value)) cycle.push_back(value);
    }
    return cycle;
}

}  // namespace

std::vector<CheckSpeed> LineCheckSpeeds() {
    std::vector<CheckSpeed> speeds;
    auto entryFor = [&speeds](uint32_t baud) -> CheckSpeed& {
        const auto found = std::find_if(speeds.begin(), speeds.end(), [baud](const auto& s) { return s.baud == baud; });
        return found != speeds.end() ? *found : speeds.emplace_back(CheckSpeed{baud});
    };
    // A baud found in both tables gets a single entry, marked as trial and carrying its code.
    for (uint32_t baud : kTrialBauds) entryFor(baud).trial = true;
    for (const SpeedCodeRow& row : kSpeedCodes) entryFor(row.baud).speedCode = row.code;
    std::sort(speeds.begin(), speeds.end(), [](const auto& a, const auto& b) { return a.baud < b.baud; });
    return speeds;
}

std::string SpeedUseText(const CheckSpeed& speed) {
    const UpdaterState defaults;
    std::string text = speed.trial ? "trial" : "";
    if (speed.speedCode == 0) return text;
    text += (text.empty() ? "code " : ", code ") + std::to_string(speed.speedCode);
    if (speed.speedCode == defaults.normalSpeedCode) text += " Normal";
    if (speed.speedCode == defaults.highSpeedCode) text += " High";
    return text;
}

size_t FrameBytes() { return BlockFrame{}.bytes.size(); }

std::vector<uint8_t> TestPattern(size_t offset, size_t count) {
    // The cycle is built once and shared by every call. The offset lets a caller continue the
    // cycle where the last pattern ended, wrapping past its end.
    static const std::vector<uint8_t> cycle = PatternCycle();
    std::vector<uint8_t> bytes(count);
    for (size_t i = 0; i < count; ++i) bytes[i] = cycle[(offset + i) % cycle.size()];
    return bytes;
}

}  // namespace qr5820
