/*
 * Parses the port's line text. Spaces are removed, the text is split at every comma, and exactly
 * four fields must give a nonzero baud, a parity letter N, E or O in either case, 5 to 8 data bits
 * and 1 or 2 stop bits. Any failing field makes the whole result empty.
 */
#include "platform/line_settings.h"

#include <charconv>
#include <vector>

namespace qr5820 {
namespace {

std::vector<std::string_view> SplitFields(std::string_view text) {
    std::vector<std::string_view> fields;
    size_t start = 0;
    while (true) {
        size_t comma = text.find(',', start);
        // Empty fields are kept, so "9600,,8,2" still gives four fields and then fails on parity.
        fields.push_back(text.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start));
        if (comma == std::string_view::npos) return fields;
        start = comma + 1;
    }
}

std::optional<uint32_t> ParseNumber(std::string_view field) {
    if (field.empty()) return std::nullopt;
    uint32_t value = 0;
    auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), value);
    // Signs, trailing characters and values beyond 32 bits all fail.
    if (error != std::errc() || end != field.data() + field.size()) return std::nullopt;
    return value;
}

}  // namespace

std::string StripSpaces(std::string_view text) {
    std::string out;
    for (char c : text)
        if (c != ' ') out.push_back(c);
    return out;
}

std::optional<LineSettings> ParseLineSettings(std::string_view text) {
    const std::string compact = StripSpaces(text);
    const auto fields = SplitFields(compact);
    if (fields.size() != 4) return std::nullopt;

    LineSettings settings;
    const auto baud = ParseNumber(fields[0]);
    const auto data = ParseNumber(fields[2]);
    const auto stop = ParseNumber(fields[3]);
    if (!baud || *baud == 0 || !data || !stop) return std::nullopt;
    if (fields[1].size() != 1) return std::nullopt;

    // Clearing bit 5 maps 'e' to 'E', so "19200,e,7,1" parses as 19200 baud, even parity, 7 data
    // bits and 1 stop bit.
    const char parity = static_cast<char>(fields[1][0] & ~0x20);  // upper case
    if (parity != 'N' && parity != 'E' && parity != 'O') return std::nullopt;
    if (*data < 5 || *data > 8 || (*stop != 1 && *stop != 2)) return std::nullopt;

    settings.baud = *baud;
    settings.parity = parity;
    settings.dataBits = static_cast<int>(*data);
    settings.stopBits = static_cast<int>(*stop);
    return settings;
}

}  // namespace qr5820
