#pragma once
// The system's half of the port table, one file per system; port_table.cpp adds QR5820_PORTS.

#include <string>
#include <vector>

namespace qr5820 {

// Entry n-1 is port n; an empty entry is a number the system has no port for.
std::vector<std::string> SystemPortNames();

// What separates the entries of QR5820_PORTS: ':' where paths hold no colon, ';' on Windows.
extern const char kPortListSeparator;

}  // namespace qr5820
