#pragma once
// The line text "baud,parity,data,stop" (e.g. "19200,N,8,2") and its parser.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qr5820 {

struct LineSettings {
    uint32_t baud = 9600;
    char parity = 'N';   // 'N', 'E' or 'O'
    int dataBits = 8;    // 5..8
    int stopBits = 2;    // 1 or 2
};

// Accepts exactly four comma-separated fields; blanks around fields are allowed.
// Returns nothing for any other text.
std::optional<LineSettings> ParseLineSettings(std::string_view text);

// The text with every space removed, as the port stores it.
std::string StripSpaces(std::string_view text);

}  // namespace qr5820
