#include "platform/win32_device_name.h"

#include <algorithm>
#include <cctype>

namespace qr5820 {
namespace {

constexpr const char* kDeviceNamespace = "\\\\.\\";

bool IsComName(const std::string& name) {
    // Matches a case-insensitive COM followed by at least one digit and nothing but digits: "com3"
    // matches, while "COM" and "COM3A" do not.
    return name.size() > 3 && std::toupper(static_cast<unsigned char>(name[0])) == 'C' &&
           std::toupper(static_cast<unsigned char>(name[1])) == 'O' &&
           std::toupper(static_cast<unsigned char>(name[2])) == 'M' &&
           std::all_of(name.begin() + 3, name.end(), [](unsigned char c) { return std::isdigit(c); });
}

}  // namespace

std::string DeviceNamespacePath(const std::string& path) {
    return IsComName(path) ? kDeviceNamespace + path : path;
}

std::string DosDeviceName(const std::string& path) {
    const std::string prefix = kDeviceNamespace;
    return path.compare(0, prefix.size(), prefix) == 0 ? path.substr(prefix.size()) : path;
}

}  // namespace qr5820
