/*
 * Decides from a surveyed radio's facts and the image's main and boot versions whether the station
 * writes, and fills the texts a person at the bench reads. A wrong model is refused before
 * anything else, and a radio whose first firmware byte is 0xFF is always written. Otherwise a type
 * change, then the version order, then an equal version decide, each gated by its policy flag.
 * With policy.boot set, a differing boot program also gets a same-version radio written and is
 * added to the reason of any write.
 */
#include "station/write_policy.h"

#include "update/messages.h"
#include "update/prewrite_steps.h"
#include "update/radio_texts.h"
#include "update/version_order.h"

#include <algorithm>

namespace qr5820 {
namespace {

constexpr uint8_t kNoFirmware = 0xFF;

}  // namespace

PolicyDecision DecideWrite(const RadioFacts& facts, const Version& mainVersion, const Version& bootVersion,
                           const WritePolicy& policy) {
    PolicyDecision d;
    d.model = ModelText(facts.identity);
    // Refused with before and after left empty, so nothing about versions is shown for another
    // model.
    if (!facts.modelMatches) {
        d.reason = kTextWrongModel;
        return d;
    }
    d.after = RecordText(mainVersion);
    const uint8_t radioType = facts.firmwareInfo[0];
    if (radioType == kNoFirmware) {
        d.before = "No Data";
        d.write = true;
        d.reason = "the radio reports no firmware; writing " + d.after;
        return d;
    }
    const auto radioVersion = std::span(facts.firmwareInfo).first(mainVersion.size());
    d.before = RecordText(radioVersion);
    // As the Write asks: only a type the radio names is a change of type.
    d.typeChange = FirmwareTypeText(radioType) && TypeText(radioType) != TypeText(mainVersion[0]);
    const std::string versions = d.before + " -> " + d.after;
    // Compared only with policy.boot set; the image's boot version length decides how many bytes
    // of the radio's answer count.
    const bool bootDiffers =
        policy.boot && !std::equal(bootVersion.begin(), bootVersion.end(), facts.bootVersion.begin());
    const std::string bootChange =
        bootDiffers ? "boot program " + RecordText(facts.bootVersion) + " -> " + RecordText(bootVersion) : "";

    // A type change is decided before any version order, whatever the versions are.
    if (d.typeChange) {
        const std::string types =
            "firmware type " + TypeText(radioType) + " -> " + TypeText(mainVersion[0]);
        d.write = policy.typeChange;
        d.reason = d.write ? types + ", " + versions : types + " (--type-change writes it)";
    } else if (const auto order = CompareVersions(radioVersion, mainVersion); order == VersionOrder::Earlier) {
        d.write = true;
        d.reason = versions;
    } else if (order == VersionOrder::Unordered) {
        // Nobody at the bench is asked, so a version that cannot be ordered is written only when any is.
        d.write = policy.downgrade;
        d.reason = d.write ? versions : "holds " + d.before + ", not a version to compare (--downgrade writes it)";
    } else if (order == VersionOrder::Later) {
        d.write = policy.downgrade;
        d.reason = d.write ? versions + " (back to an earlier version)"
                           : "holds " + d.before + ", later than " + d.after + " (--downgrade writes it)";
    } else if (policy.rewriteSame || bootDiffers) {
        // Equal versions: written on request or for a differing boot. In the boot-only case the
        // reason stays empty, so the boot change alone becomes it.
        d.write = true;
        d.reason = policy.rewriteSame ? d.after + " again" : "";
    } else {
        d.reason = "already " + d.after + " (--rewrite-same writes it)";
    }
    // Example: rewriteSame with a differing boot gives the image version, " again; boot program ",
    // then the radio's and the image's boot versions.
    if (d.write && bootDiffers) d.reason += (d.reason.empty() ? "" : "; ") + bootChange;
    return d;
}

}  // namespace qr5820
