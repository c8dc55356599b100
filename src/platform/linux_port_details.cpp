#include "platform/port_details.h"

#include <filesystem>
#include <fstream>

namespace qr5820 {
namespace {

namespace fs = std::filesystem;

// Sysfs attributes are one line; a missing one reads as empty.
std::string ReadAttribute(const fs::path& file) {
    std::ifstream in(file);
    std::string line;
    std::getline(in, line);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r' || line.back() == ' ')) line.pop_back();
    return line;
}

// The USB device is a few levels above the tty's interface folder; stop at the first folder with ids.
fs::path UsbDeviceFolder(const fs::path& ttyDevice) {
    std::error_code ec;
    fs::path folder = fs::canonical(ttyDevice, ec);
    if (ec) return {};
    for (int level = 0; level < 4 && !folder.empty() && folder != folder.root_path(); ++level) {
        if (fs::exists(folder / "idVendor", ec)) return folder;
        folder = folder.parent_path();
    }
    return {};
}

// The link in `folder` that names the same device; empty when none.
std::string LinkNaming(const fs::path& device, const fs::path& folder) {
    std::error_code ec;
    const fs::path target = fs::canonical(device, ec);
    if (ec) return {};
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
        std::error_code linkError;
        if (fs::canonical(entry.path(), linkError) == target && !linkError) return entry.path().string();
    }
    return {};
}

}  // namespace

PortDetails DescribePort(const std::string& devicePath, const std::string& sysRoot, const std::string& byIdFolder,
                         const std::string& byPathFolder) {
    PortDetails details;
    details.devicePath = devicePath;
    details.byIdPath = LinkNaming(devicePath, byIdFolder);
    details.byPathPath = LinkNaming(devicePath, byPathFolder);

    const fs::path name = fs::path(devicePath).filename();
    const fs::path usb = UsbDeviceFolder(fs::path(sysRoot) / "class" / "tty" / name / "device");
    if (usb.empty()) return details;
    details.vendorId = ReadAttribute(usb / "idVendor");
    details.productId = ReadAttribute(usb / "idProduct");
    details.manufacturer = ReadAttribute(usb / "manufacturer");
    details.product = ReadAttribute(usb / "product");
    details.serialNumber = ReadAttribute(usb / "serial");
    return details;
}

}  // namespace qr5820
