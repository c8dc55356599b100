#include "cli/info/radio_summary.h"

#include "update/prewrite_steps.h"

#include <algorithm>

namespace qr5820 {
namespace {

constexpr uint8_t kUnset = 0xFF;

// The text of a padded record: up to the first 0x00 or 0xFF, anything unprintable as '?'.
template <typename Bytes>
std::string RecordText(const Bytes& bytes, size_t count) {
    std::string text;
    for (size_t i = 0; i < count && bytes[i] != 0 && bytes[i] != kUnset; ++i)
        text.push_back(bytes[i] >= 0x20 && bytes[i] < 0x7F ? static_cast<char>(bytes[i]) : '?');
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

    const bool sameVersion = std::equal(program.begin(), program.end(), facts.firmwareInfo.begin());
    if (!sameVersion) s.versionChange = s.firmwareVersion + " -> " + programVersion;
    if (sameVersion) s.verdict = "already " + programVersion;
    else if (noFirmware) s.verdict = "would write " + programVersion + " (the radio reports no firmware)";
    // Versions read as text compare in their own order ("V1.01.00" after "V1.00.00").
    else if (std::lexicographical_compare(program.begin(), program.end(), facts.firmwareInfo.begin(),
                                          facts.firmwareInfo.begin() + program.size()))
        s.verdict = "would go back " + s.versionChange;
    else s.verdict = "would update " + s.versionChange;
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
