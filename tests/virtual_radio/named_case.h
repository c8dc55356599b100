#pragma once

#include <ostream>

namespace qr5820 {

// Table rows print as their name, in test names and in failure messages.
template <typename Case>
    requires requires(const Case& row) { row.name; }
void PrintTo(const Case& row, std::ostream* os) {
    *os << row.name;
}

}  // namespace qr5820
