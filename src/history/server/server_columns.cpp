/*
 * Maps a history record onto the server's columns and back, all through VisitColumns, so the
 * column list, the values sent and the fields read share one order. Overloads on each field's C++
 * type choose its server type, the text written for it and how that text is parsed back.
 * ServerText makes string fields valid UTF-8 byte by byte before they are sent.
 */
#include "history/server/server_columns.h"

#include "history/record_columns.h"

#include <charconv>
#include <cstdint>

namespace qr5820 {
namespace {

// The server's type of each kind of field.
const char* SqlType(const std::string&) { return "text"; }
const char* SqlType(const int64_t&) { return "bigint"; }
// uint32_t goes to bigint because its upper values do not fit a signed 32-bit integer.
const char* SqlType(const uint32_t&) { return "bigint"; }
const char* SqlType(const int&) { return "integer"; }
const char* SqlType(const bool&) { return "boolean"; }
const char* SqlType(const RecordKind&) { return "text"; }
const char* SqlType(const RecordOutcome&) { return "text"; }

// Every string field passes through ServerText on its way out.
std::string ToText(const std::string& text) { return ServerText(text); }
// "t" and "f" are the server's text for a boolean's true and false.
std::string ToText(bool flag) { return flag ? "t" : "f"; }
std::string ToText(RecordKind kind) { return RecordKindName(kind); }
std::string ToText(RecordOutcome outcome) { return RecordOutcomeName(outcome); }
// Takes the numeric fields no overload above matches, written in decimal.
template <typename Number>
std::string ToText(const Number& number) { return std::to_string(number); }

bool FromText(const std::string& text, std::string& field) {
    field = text;
    return true;
}
bool FromText(const std::string& text, bool& field) {
    // Any other text fails the row, though the field has already been set to false.
    field = text == "t";
    return text == "t" || text == "f";
}
bool FromText(const std::string& text, RecordKind& field) {
    const auto kind = RecordKindNamed(text);
    // An unknown name leaves the field untouched and fails the row.
    if (kind) field = *kind;
    return kind.has_value();
}
bool FromText(const std::string& text, RecordOutcome& field) {
    const auto outcome = RecordOutcomeNamed(text);
    if (outcome) field = *outcome;
    return outcome.has_value();
}
template <typename Number>
bool FromText(const std::string& text, Number& field) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), field);
    // The whole text must be the number: "12x" stops at x and fails, and a value out of the
    // field's range also fails.
    return error == std::errc() && end == text.data() + text.size();
}

constexpr char kReplacement[] = "\xEF\xBF\xBD";

// The length of the valid UTF-8 sequence at `at` (RFC 3629: no overlong forms, no surrogates, at most
// U+10FFFF), or 0.
size_t SequenceLength(std::string_view text, size_t at) {
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    // 0x00 matches no branch and reaches the final return 0.
    if (lead >= 0x01 && lead <= 0x7F) return 1;
    size_t length = 0;
    unsigned char low = 0x80, high = 0xBF;  // the range of the second byte
    // E0 narrows the second byte to A0..BF against overlong forms, ED to 80..9F against
    // surrogates, F0 to 90..BF and F4 to 80..8F to stay within U+10FFFF; C0, C1 and F5..FF start
    // no sequence.
    if (lead >= 0xC2 && lead <= 0xDF) length = 2;
    else if (lead == 0xE0) length = 3, low = 0xA0;
    else if (lead == 0xED) length = 3, high = 0x9F;
    else if (lead >= 0xE1 && lead <= 0xEF) length = 3;
    else if (lead == 0xF0) length = 4, low = 0x90;
    else if (lead == 0xF4) length = 4, high = 0x8F;
    else if (lead >= 0xF1 && lead <= 0xF3) length = 4;
    else return 0;
    // A sequence cut short by the end of the text is invalid; the length test comes first, so no
    // byte past the end is read.
    if (at + length > text.size() || byte(at + 1) < low || byte(at + 1) > high) return 0;
    for (size_t i = 2; i < length; ++i) {
        // Third and fourth bytes must be continuation bytes, 80..BF.
        if (byte(at + i) < 0x80 || byte(at + i) > 0xBF) return 0;
    }
    return length;
}

}  // namespace

const std::vector<ServerColumn>& ServerColumns() {
    // Built once, on the first call, from a default record, since only the names and field types
    // matter here.
    static const std::vector<ServerColumn> columns = [] {
        std::vector<ServerColumn> list;
        const HistoryRecord record;
        VisitColumns(record, [&](const char* name, const auto& field) {
            // id is stored as uuid whatever its C++ type; its value is sent as text and cast.
            list.push_back({name, std::string_view(name) == "id" ? "uuid" : SqlType(field)});
        });
        return list;
    }();
    return columns;
}

std::vector<std::string> ServerValues(const HistoryRecord& record) {
    std::vector<std::string> values;
    VisitColumns(record, [&](const char*, const auto& field) { values.push_back(ToText(field)); });
    return values;
}

bool RecordFromServer(const std::vector<std::string>& row, HistoryRecord& record, std::string& badColumn) {
    size_t at = 0;
    badColumn.clear();
    VisitColumns(record, [&](const char* name, auto& field) {
        // Only the first bad column is named. A row shorter than the column list fails at its
        // first missing column.
        if (badColumn.empty() && (at >= row.size() || !FromText(row[at], field))) badColumn = name;
        ++at;
    });
    return badColumn.empty();
}

std::string ServerText(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t at = 0; at < text.size();) {
        // Each invalid byte is replaced on its own: the bytes C3 28 become U+FFFD followed by "(".
        if (const size_t length = SequenceLength(text, at)) {
            out.append(text, at, length);
            at += length;
        } else {
            out += kReplacement;
            ++at;
        }
    }
    return out;
}

}  // namespace qr5820
