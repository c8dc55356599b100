#pragma once
// Text from a record as a terminal may show it: a record's text is data (an operator's name, a batch label, a
// file path) and may hold anything, so nothing in it reaches the terminal as a control: control characters,
// C1 controls, direction overrides and bytes that are no UTF-8 are shown as escapes (\n, \x1B, \u202E).

#include <cstddef>
#include <string>
#include <string_view>

namespace qr5820 {

std::string ShownText(std::string_view text);

// Columns of shown text (one per character).
size_t ShownWidth(std::string_view shown);

// Shown text cut to `columns`, its end marked with "…" when cut.
std::string ShownFit(const std::string& shown, size_t columns);

}  // namespace qr5820
