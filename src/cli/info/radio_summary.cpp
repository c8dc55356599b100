#include "cli/info/radio_summary.h"

#include "update/prewrite_steps.h"
#include "update/version_order.h"

#include <algorithm>
#include <cstdio>
#include <span>

namespace qr5820 {
namespace {

constexpr uint8_t kUnset = 0xFF;

bool Printable(uint8_t byte) { return byte >= 0x20 && byte < 0x7F; }

// A record as the radio said it: printable bytes as they are, any other as <HH>, the padding at its end
// (0x00 or 0xFF) left out; "(blank)" for a record of padding alone.
template <typename Bytes>
std::string RecordText(const Bytes& bytes, size_t count) {
    size_t end = count;
    while (end > 0 && (bytes[end - 1] == 0 || bytes[end - 1] == kUnset)) --end;
    if (end == 0) return "(blank)";
    std::string text;
    for (size_t i = 0; i < end; ++i) {
        if (Printable(bytes[i])) {
            text.push_back(static_cast<char>(bytes[i]));
            continue;
        }
        char hex[8];
        std::snprintf(hex, sizeof hex, "<%02X>", bytes[i]);
        text += hex;
    }
    return text;
}

// Every byte in hex, for a record that differs from the one expected.
template <typename Bytes>
std::string RecordHex(const Bytes& bytes, size_t count) {
    std::string text;
    for (size_t i = 0; i < count; ++i) {
        char hex[4];
        std::snprintf(hex, sizeof hex, "%s%02X", i ? " " : "", bytes[i]);
        text += hex;
    }
    return text;
}

std::string TypeText(uint8_t letter) {
    if (letter == 0 || letter == kUnset) return {};
    const char* known = FirmwareTypeText(letter);
    return known ? known : std::string(1, static_cast<char>(letter));
}

}  // namespace

RadioSummary SummarizeRadio(const RadioFacts& facts, const UpdaterState& firmware, bool bootCheck) {
    RadioSummary s;
    s.model = RecordText(facts.identity, kExpectedModelRecord.size());
    s.modelBytes = RecordHex(facts.identity, kExpectedModelRecord.size());
    s.modelMatches = facts.modelMatches;
    if (!s.modelMatches) {
        s.verdict = "wrong model: a write would be refused";
        return s;
    }
    s.bootVersionRead = facts.bootVersionRead;
    s.bootVersion = facts.bootVersionRead ? RecordText(facts.bootVersion, facts.bootVersion.size()) : "no answer";

    const Version& program = firmware.mainVersion;
    const std::string programVersion = RecordText(program, program.size());
    const bool noFirmware = facts.firmwareInfo[0] == kUnset;
    s.firmwarePresent = !noFirmware;
    s.firmwareType = TypeText(facts.firmwareInfo[0]);
    s.firmwareVersion = noFirmware ? "No Data" : RecordText(facts.firmwareInfo, program.size());
    // A write asks about a type change only when the radio names a known type.
    if (FirmwareTypeText(facts.firmwareInfo[0]) && TypeText(program[0]) != s.firmwareType)
        s.typeChange = s.firmwareType + " -> " + TypeText(program[0]);

    // Equal or not is a question of the bytes, as the write asks it; which way a change goes is one of the
    // numbers.
    const bool sameVersion = std::equal(program.begin(), program.end(), facts.firmwareInfo.begin());
    if (!sameVersion) s.versionChange = s.firmwareVersion + " -> " + programVersion;
    const auto order = CompareVersions(std::span(facts.firmwareInfo).first(program.size()), program);
    if (sameVersion) s.verdict = "already " + programVersion;
    else if (noFirmware) s.verdict = "would write " + programVersion + " (the radio reports no firmware)";
    else if (order == VersionOrder::Later) s.verdict = "would go back " + s.versionChange;
    else if (order == VersionOrder::Earlier) s.verdict = "would update " + s.versionChange;
    else s.verdict = "would change " + s.versionChange;
    if (!s.typeChange.empty()) s.verdict += " (firmware type " + s.typeChange + ")";

    s.bootChecked = bootCheck;
    if (bootCheck) {
        const Version& boot = firmware.bootVersion;
        s.bootWouldBeRewritten = !std::equal(boot.begin(), boot.end(), facts.bootVersion.begin());
        if (s.bootWouldBeRewritten)
            s.verdict += "; boot program " + s.bootVersion + " -> " + RecordText(boot, boot.size());
    }
    return s;
}

}  // namespace qr5820
