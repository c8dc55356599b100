#include "cli/info/info_report.h"

#include "cli/common/json_events.h"

#include <cstdio>

namespace qr5820 {
namespace {

std::string Row(const char* label, const std::string& value) {
    char line[256];
    std::snprintf(line, sizeof line, "  %-18s %s\n", label, value.c_str());
    return line;
}

std::string JsonBool(bool value) { return value ? "true" : "false"; }

}  // namespace

std::string InfoText(const InfoResult& r) {
    if (r.outcome != "read") return r.port + ": not read\n  " + r.detail + "\n";
    const RadioSummary& s = r.summary;
    std::string text = r.port + ": " + s.verdict + "\n";
    text += Row("Loader found at", std::to_string(r.facts.loaderBaud) + " baud");
    text += Row("Model", s.model + (s.modelMatches ? " (this updater's model)" : " (another model or market)"));
    if (!s.modelMatches) return text;
    text += Row("Boot version", s.bootVersion);
    // A radio without firmware has no type to name.
    text += Row("Firmware", s.firmwareType == "none" ? s.firmwareVersion : s.firmwareType + " " + s.firmwareVersion);
    text += Row("A write would", std::string("pass the model check; ") +
                                     (s.typeChange.empty() ? "keep the firmware type"
                                                           : "change the firmware type " + s.typeChange) +
                                     "; " + (s.versionChange.empty() ? "keep the version" : "change the version " + s.versionChange));
    if (s.bootChecked)
        text += Row("Boot program", s.bootWouldBeRewritten ? "would be rewritten" : "already the firmware's");
    return text;
}

std::string InfoTable(const std::vector<InfoResult>& results) {
    std::string table = "\nPort                      Model      Boot       Firmware   Verdict\n";
    for (const auto& r : results) {
        const bool read = r.outcome == "read";
        char row[512];
        std::snprintf(row, sizeof row, "%-25s %-10s %-10s %-10s %s\n", r.port.c_str(),
                      read ? r.summary.model.c_str() : "-", read ? r.summary.bootVersion.c_str() : "-",
                      read ? r.summary.firmwareVersion.c_str() : "-",
                      read ? r.summary.verdict.c_str() : ("not read: " + r.outcome).c_str());
        table += row;
    }
    return table;
}

std::string InfoJson(const InfoResult& r) {
    const RadioSummary& s = r.summary;
    std::string line = "{\"port\":" + JsonString(r.port) + ",\"outcome\":" + JsonString(r.outcome) +
                       ",\"exit_status\":" + std::to_string(r.exitStatus) + ",\"detail\":" + JsonString(r.detail);
    if (r.outcome == "read") {
        line += ",\"loader_baud\":" + std::to_string(r.facts.loaderBaud) + ",\"model\":" + JsonString(s.model) +
                ",\"model_ok\":" + JsonBool(s.modelMatches);
        if (s.modelMatches) {
            line += ",\"boot_version\":" + JsonString(s.bootVersion) + ",\"firmware_type\":" +
                    JsonString(s.firmwareType) + ",\"firmware_version\":" + JsonString(s.firmwareVersion) +
                    ",\"type_change\":" + JsonString(s.typeChange) + ",\"version_change\":" +
                    JsonString(s.versionChange);
            if (s.bootChecked) line += ",\"boot_rewrite\":" + JsonBool(s.bootWouldBeRewritten);
        }
        line += ",\"verdict\":" + JsonString(s.verdict);
    }
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%.3f", r.seconds);
    return line + ",\"seconds\":" + seconds + "}\n";
}

}  // namespace qr5820
