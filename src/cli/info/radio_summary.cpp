/*
 * Compares the facts read from a radio with the prepared firmware and phrases the result as text.
 * SummarizeRadio stops after the model when it does not match. Otherwise it names the boot
 * version, the firmware type and version, and any type or version change, then builds the verdict.
 * It adds the boot comparison when --boot was given.
 */
#include "cli/info/radio_summary.h"

#include "update/prewrite_steps.h"
#include "update/radio_texts.h"

#include <algorithm>

namespace qr5820 {
namespace {

constexpr uint8_t kUnset = 0xFF;

}  // namespace

RadioSummary SummarizeRadio(const RadioFacts& facts, const UpdaterState& firmware, bool bootCheck) {
    RadioSummary s;
    s.model = RecordText(std::span(facts.identity).first(kExpectedModelRecord.size()));
    s.modelMatches = facts.modelMatches;
    if (!s.modelMatches) {
        s.verdict = "wrong model: a write would be refused";
        return s;
    }
    s.bootVersion = facts.bootVersionRead ? RecordText(facts.bootVersion) : "no answer";

    const Version& program = firmware.mainVersion;
    const std::string programVersion = RecordText(program);
    const bool noFirmware = facts.firmwareInfo[0] == kUnset;
    s.firmwareType = FirmwareTypeName(facts.firmwareInfo[0]);
    s.firmwareVersion = noFirmware ? "No Data" : RecordText(std::span(facts.firmwareInfo).first(program.size()));
    // A write asks about a type change only when the radio names a known type.
    if (FirmwareTypeText(facts.firmwareInfo[0]) && FirmwareTypeName(program[0]) != s.firmwareType)
        s.typeChange = s.firmwareType + " -> " + FirmwareTypeName(program[0]);

    const bool sameVersion = std::equal(program.begin(), program.end(), facts.firmwareInfo.begin());
    if (!sameVersion) s.versionChange = s.firmwareVersion + " -> " + programVersion;
    // Verdicts are tried in order: equal versions, no firmware, then byte order. For example, with
    // a program of V1.00.00 and a radio holding V1.01.00, the compare is true and the verdict
    // reads "would go back V1.01.00 -> V1.00.00".
    if (sameVersion) s.verdict = "already " + programVersion;
    else if (noFirmware) s.verdict = "would write " + programVersion + " (the radio reports no firmware)";
    // Versions read as text compare in their own order ("V1.01.00" after "V1.00.00").
    else if (std::lexicographical_compare(program.begin(), program.end(), facts.firmwareInfo.begin(),
                                          facts.firmwareInfo.begin() + program.size()))
        s.verdict = "would go back " + s.versionChange;
    else s.verdict = "would update " + s.versionChange;
    // A type change is appended to whichever verdict was chosen, including "already".
    if (!s.typeChange.empty()) s.verdict += " (firmware type " + s.typeChange + ")";

    s.bootChecked = bootCheck;
    if (bootCheck) {
        const Version& boot = firmware.bootVersion;
        s.bootWouldBeRewritten = !std::equal(boot.begin(), boot.end(), facts.bootVersion.begin());
        if (s.bootWouldBeRewritten)
            s.verdict += "; boot program " + s.bootVersion + " -> " + RecordText(boot);
    }
    return s;
}

}  // namespace qr5820
