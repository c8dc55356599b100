#pragma once
// Where the running program's documents are installed: the user's guide (README.md) and the description of
// its JSON (json-schema.md). linux_program_location.cpp and win32_program_location.cpp implement it.

#include <string>

namespace qr5820 {

// The path of the document name ("README.md") where the program's package puts it: in
// /usr/share/doc/qr5820-updater for /usr/bin/qr5820, beside the program on Windows. For a program that was
// not installed (in a build folder), where the Debian package puts it.
std::string InstalledDocumentPath(const std::string& name);

}  // namespace qr5820
