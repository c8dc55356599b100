#include "cli/info/radio_summary.h"

#include "update/prewrite_steps.h"
#include "update/version_order.h"
#include "update/radio_texts.h"

#include <algorithm>
#include <cstdio>
#include <span>

namespace qr5820 {

RadioSummary SummarizeRadio(const RadioFacts& facts, const UpdaterState& firmware, bool bootCheck) {
    RadioSummary s;
    s.model = ModelText(facts.identity);
    s.modelBytes = SpacedHexText(std::span(facts.identity).first(kExpectedModelRecord.size()));
    s.modelMatches = facts.modelMatches;
    if (!s.modelMatches) {
        s.verdict = "wrong model: a write would be refused";
        return s;
    }
    s.bootVersionRead = facts.bootVersionRead;
    s.bootVersion = facts.bootVersionRead ? RecordText(facts.bootVersion) : "no answer";

    const Version& program = firmware.mainVersion;
    const std::string programVersion = RecordText(program);
    const bool noFirmware = HoldsNoFirmware(facts.firmwareInfo);
    s.firmwarePresent = !noFirmware;
    s.firmwareType = TypeText(facts.firmwareInfo[0]);
    s.firmwareVersion = FirmwareVersionText(facts.firmwareInfo, program.size());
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
            s.verdict += "; boot program " + s.bootVersion + " -> " + RecordText(boot);
    }
    return s;
}

}  // namespace qr5820
