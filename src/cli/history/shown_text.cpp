/*
 * Escapes record text for a terminal, then measures and cuts the result. ShownText walks the input
 * one UTF-8 sequence at a time with DecodeUtf8, copying valid printable characters and escaping
 * the rest. ShownWidth and ShownFit then count and cut that output by characters, one column each.
 */
#include "cli/history/shown_text.h"

#include <cstdint>
#include <cstdio>

namespace qr5820 {
namespace {

// The length of the UTF-8 sequence at text[i] and its code point; 0 when it is none (a stray or overlong
// byte, a surrogate, a sequence cut short).
size_t DecodeUtf8(std::string_view text, size_t i, uint32_t& code) {
    const auto byte = [&](size_t k) { return static_cast<uint8_t>(text[k]); };
    const uint8_t lead = byte(i);
    // The lead byte gives the length: 0xxxxxxx is 1, 110xxxxx is 2, 1110xxxx is 3 and 11110xxx is
    // 4, while continuation bytes and 0xF8 and above give 0.
    size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
    if (length == 0 || i + length > text.size()) return 0;
    // 0x7F >> length keeps the lead byte's payload bits: 5 for length 2, 4 for length 3 and 3 for
    // length 4.
    code = length == 1 ? lead : lead & (0x7F >> length);
    for (size_t k = 1; k < length; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80) return 0;
        code = code << 6 | (byte(i + k) & 0x3F);
    }
    static constexpr uint32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
    // An overlong form decodes below the smallest value its length allows, so C0 80 gives 0, which
    // is under 0x80, and is rejected.
    if (code < kSmallest[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
    return length;
}

// Characters a terminal acts on or that reorder what is shown around them.
bool IsControl(uint32_t code) {
    return code < 0x20 || (code >= 0x7F && code <= 0x9F) || (code >= 0x202A && code <= 0x202E) ||
           (code >= 0x2066 && code <= 0x2069) || code == 0x200E || code == 0x200F;
}

std::string Escape(const char* format, unsigned value) {
    char text[12];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

}  // namespace

std::string ShownText(std::string_view text) {
    std::string shown;
    for (size_t i = 0; i < text.size();) {
        uint32_t code = 0;
        const size_t length = DecodeUtf8(text, i, code);
        if (length == 0) {
            // An invalid byte is escaped alone and decoding resumes at the next byte, so one bad
            // byte never takes the valid text after it along.
            shown += Escape("\\x%02X", static_cast<uint8_t>(text[i]));
            ++i;
            continue;
        }
        // The backslash is doubled so that an escape in the output cannot be confused with a
        // backslash that was in the data.
        if (code == '\\') shown += "\\\\";
        else if (code == '\n') shown += "\\n";
        else if (code == '\r') shown += "\\r";
        else if (code == '\t') shown += "\\t";
        else if (code < 0x80 && IsControl(code)) shown += Escape("\\x%02X", code);
        else if (IsControl(code)) shown += Escape("\\u%04X", code);
        else shown.append(text.substr(i, length));
        i += length;
    }
    return shown;
}

size_t ShownWidth(std::string_view shown) {
    size_t columns = 0;
    for (char c : shown)
        if ((static_cast<uint8_t>(c) & 0xC0) != 0x80) ++columns;
    return columns;
}

std::string ShownFit(const std::string& shown, size_t columns) {
    if (ShownWidth(shown) <= columns) return shown;
    if (columns == 0) return {};
    std::string cut;
    size_t taken = 0;
    for (size_t i = 0; i < shown.size(); ++i) {
        const bool starts = (static_cast<uint8_t>(shown[i]) & 0xC0) != 0x80;
        // Stops before the columns-th character so the ellipsis fills the last column: "abcdef"
        // cut to 3 gives "ab…".
        if (starts && ++taken == columns) break;
        cut.push_back(shown[i]);
    }
    return cut + "\u2026";
}

}  // namespace qr5820
