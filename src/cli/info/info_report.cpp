/*
 * Turns each InfoResult into the three forms `qr5820 info` prints: an indented block of labelled
 * lines, a column-aligned table across all radios, and one JSON line built with JsonObject. Text
 * and table fall back to the detail, or to a dash, when a radio was not read. JSON always carries
 * the common fields. It adds the radio's fields only for a read radio, and the model-dependent
 * ones only when the model matched.
 */
#include "cli/info/info_report.h"

#include "cli/common/json_object.h"

#include <algorithm>
#include <array>
#include <cstdio>

namespace qr5820 {
namespace {

std::string Row(const char* label, const std::string& value) {
    char line[256];
    // The label is left-aligned in 18 columns after a two-space indent, so the values line up
    // under each other.
    std::snprintf(line, sizeof line, "  %-18s %s\n", label, value.c_str());
    return line;
}

// What the radio did not say is null, never a word a person reads in its place.
void StringOrNull(JsonObject& object, const char* name, bool known, const std::string& text) {
    if (known)
        object.String(name, text);
    else
        object.Null(name);
}

}  // namespace

std::string InfoText(const InfoResult& r) {
    if (r.outcome != "read") return r.port + ": not read\n  " + r.detail + "\n";
    const RadioSummary& s = r.summary;
    std::string text = r.port + ": " + s.verdict + "\n";
    text += Row("Loader found at", std::to_string(r.facts.loaderBaud) + " baud");
    text += Row("Model", s.model + (s.modelMatches ? " (this updater's model)" : " (another model or market)"));
    // For another model nothing further is compared, so the block ends with the raw model bytes.
    if (!s.modelMatches) return text + Row("Model bytes", s.modelBytes);
    text += Row("Boot version", s.bootVersion);
    // A radio without firmware has no type to name.
    text += Row("Firmware", s.firmwareType.empty() ? s.firmwareVersion : s.firmwareType + " " + s.firmwareVersion);
    text += Row("A write would", std::string("pass the model check; ") +
                                     (s.typeChange.empty() ? "keep the firmware type"
                                                           : "change the firmware type " + s.typeChange) +
                                     "; " + (s.versionChange.empty() ? "keep the version" : "change the version " + s.versionChange));
    if (s.bootChecked)
        text += Row("Boot program", s.bootWouldBeRewritten ? "would be rewritten" : "already the firmware's");
    return text;
}

std::string InfoTable(const std::vector<InfoResult>& results) {
    // Every cell has a text ("-" for what was not read), and each column is as wide as its widest cell.
    std::vector<std::array<std::string, 5>> rows = {{"Port", "Model", "Boot", "Firmware", "Verdict"}};
    for (const auto& r : results) {
        const bool read = r.outcome == "read";
        // A cell shows a dash both for an unread radio and for a value the radio left empty.
        const auto cell = [read](const std::string& text) { return read && !text.empty() ? text : std::string("-"); };
        rows.push_back({r.port, cell(r.summary.model), cell(r.summary.bootVersion), cell(r.summary.firmwareVersion),
                        read ? r.summary.verdict : "not read: " + r.outcome});
    }
    // Only the first four columns are padded; the verdict comes last and is left as it is. The
    // header row counts too. For example, a Model column holding "Model" and "PZV7731A" is 8 wide,
    // so "Model" is followed by four spaces (8 - 5 + 1).
    std::array<size_t, 4> widths{};
    for (const auto& row : rows)
        for (size_t i = 0; i < widths.size(); ++i) widths[i] = std::max(widths[i], row[i].size());
    std::string table = "\n";
    for (const auto& row : rows) {
        for (size_t i = 0; i < widths.size(); ++i) table += row[i] + std::string(widths[i] - row[i].size() + 1, ' ');
        table += row[4] + "\n";
    }
    return table;
}

std::string InfoJson(const InfoResult& r) {
    const RadioSummary& s = r.summary;
    JsonObject object = JsonEvent("result");
    object.String("port", r.port)
        .String("device", r.device)
        .String("outcome", r.outcome)
        .Integer("exit_status", r.exitStatus)
        .String("detail", r.detail)
        .Fixed("seconds", r.seconds, 3);
    // Fields from the radio appear only for a read radio. An unread one still carries port,
    // device, outcome, status, detail and time.
    if (r.outcome == "read") {
        object.Integer("loader_baud", r.facts.loaderBaud)
            .String("model", s.model)
            .String("model_bytes", s.modelBytes)
            .Bool("model_ok", s.modelMatches);
        if (s.modelMatches) {
            StringOrNull(object, "boot_version", s.bootVersionRead, s.bootVersion);
            StringOrNull(object, "firmware_type", !s.firmwareType.empty(), s.firmwareType);
            StringOrNull(object, "firmware_version", s.firmwarePresent, s.firmwareVersion);
            object.String("type_change", s.typeChange)
                .String("version_change", s.versionChange);
            if (s.bootChecked) object.Bool("boot_rewrite", s.bootWouldBeRewritten);
        }
        object.String("verdict", s.verdict);
    }
    return object.Line();
}

}  // namespace qr5820
