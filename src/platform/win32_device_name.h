#pragma once
// The two spellings of a Windows port: "COM12" as the system lists it, "\\.\COM12" as it opens.

#include <string>

namespace qr5820 {

// "COM12" and "com3" -> "\\.\COM12", "\\.\com3": every port number from 10 on opens only that way.
// Anything else (already "\\.\COM12", a pipe) is returned as given.
std::string DeviceNamespacePath(const std::string& path);

// "\\.\COM12" -> "COM12", the name QueryDosDevice knows; anything else as given.
std::string DosDeviceName(const std::string& path);

}  // namespace qr5820
