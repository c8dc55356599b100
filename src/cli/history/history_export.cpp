/*
 * Turns records and summary rows into CSV and JSON Lines text. VisitRecordFields walks a record's
 * fields in one fixed order and calls a FieldVisitor: CsvLine collects either the names or the
 * values into one comma-separated line, and JsonFields writes them into a JsonObject. Summary rows
 * have fixed columns and are written out field by field.
 */
#include "cli/history/history_export.h"

#include "cli/common/json_object.h"
#include "cli/history/record_fields.h"

#include <algorithm>
#include <cstdio>

namespace qr5820 {
namespace {

// The name of the summary's key column in CSV and its key in JSON, following the grouping.
const char* KeyName(SummaryBy by) { return by == SummaryBy::Day ? "day" : "batch"; }

std::string SecondsText(double seconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", seconds);
    return text;
}

// The names (header) or the values (a row) of the record's fields, comma-separated.
class CsvLine : public FieldVisitor {
public:
    // With names true, each Add appends the field's name and ignores its value, so visiting any
    // record yields the header.
    explicit CsvLine(bool names) : names_(names) {}
    // Only text goes through CsvField, since only text can hold commas, quotes or controls;
    // integers, flags and seconds are written bare.
    void Text(std::string_view name, std::string_view value) override { Add(name, CsvField(std::string(value))); }
    void Integer(std::string_view name, long long value) override { Add(name, std::to_string(value)); }
    void Flag(std::string_view name, bool value) override { Add(name, value ? "true" : "false"); }
    void Seconds(std::string_view name, double value) override { Add(name, SecondsText(value)); }
    // Each line ends with CRLF, the line break RFC 4180 specifies.
    std::string line() const { return line_ + "\r\n"; }

private:
    void Add(std::string_view name, const std::string& value) {
        // A comma goes before every field but the first.
        if (started_) line_ += ',';
        started_ = true;
        line_ += names_ ? std::string(name) : value;
    }
    bool names_;
    bool started_ = false;
    std::string line_;
};

class JsonFields : public FieldVisitor {
public:
    // Holds a reference, so the JsonObject must outlive the visitor, as it does in RecordJson.
    explicit JsonFields(JsonObject& object) : object_(object) {}
    void Text(std::string_view name, std::string_view value) override { object_.String(name, value); }
    void Integer(std::string_view name, long long value) override { object_.Integer(name, value); }
    void Flag(std::string_view name, bool value) override { object_.Bool(name, value); }
    void Seconds(std::string_view name, double value) override { object_.Fixed(name, value, 3); }

private:
    JsonObject& object_;
};

}  // namespace

std::string CsvField(const std::string& text) {
    // Quoting is triggered by commas, semicolons, quotes, C0 controls (line breaks among them) and
    // DEL; bytes of 0x80 and above pass, so UTF-8 text stays unquoted.
    const bool plain = std::none_of(text.begin(), text.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return c == ',' || c == ';' || c == '"' || byte < 0x20 || byte == 0x7F;
    });
    if (plain) return text;
    std::string quoted = "\"";
    // Inside the quotes each quote is doubled, so a"b becomes "a""b"; every other character, line
    // breaks included, is kept exactly.
    for (char c : text) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    return quoted + "\"";
}

std::string RecordsCsv(const std::vector<HistoryRecord>& records) {
    CsvLine header(/*names=*/true);
    // A default record only supplies the field names in visiting order; its values are never
    // written.
    VisitRecordFields(HistoryRecord{}, header);
    std::string csv = header.line();
    for (const HistoryRecord& record : records) {
        CsvLine row(/*names=*/false);
        VisitRecordFields(record, row);
        csv += row.line();
    }
    return csv;
}

std::string RecordJson(const HistoryRecord& record) {
    JsonObject object = JsonEvent("record");
    JsonFields fields(object);
    VisitRecordFields(record, fields);
    return object.Line();
}

std::string SummaryCsv(const std::vector<SummaryRow>& rows, SummaryBy by) {
    // The header row: the key column is named day or batch, followed by the fixed counts.
    std::string csv = std::string(KeyName(by)) + ",attempts,completed,failed,interrupted,median_seconds,versions_written\r\n";
    for (const SummaryRow& row : rows)
        csv += CsvField(row.key) + "," + std::to_string(row.attempts) + "," + std::to_string(row.completed) + "," +
               std::to_string(row.failed) + "," + std::to_string(row.interrupted) + "," + SecondsText(row.medianSeconds) +
               "," + CsvField(row.versionsWritten) + "\r\n";
    return csv;
}

std::string SummaryJson(const SummaryRow& row, SummaryBy by) {
    JsonObject object = JsonEvent("summary");
    object
        .String(KeyName(by), row.key)
        .Integer("attempts", row.attempts)
        .Integer("completed", row.completed)
        .Integer("failed", row.failed)
        .Integer("interrupted", row.interrupted)
        .Fixed("median_seconds", row.medianSeconds, 3)
        .String("versions_written", row.versionsWritten);
    return object.Line();
}

}  // namespace qr5820
