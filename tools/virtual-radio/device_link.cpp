#include "virtual-radio/device_link.h"

#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>

namespace qr5820::virtual_radio {
namespace {

// Where the link is made first: a hidden name beside it, as udev does, that watchers of the folder skip.
std::string TemporaryName(const std::string& linkPath) {
    const std::size_t slash = linkPath.rfind('/');
    const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    return linkPath.substr(0, nameStart) + "." + linkPath.substr(nameStart) + ".tmp-" + std::to_string(getpid());
}

std::string LinkTarget(const std::string& path) {
    std::array<char, 4096> target{};
    const ssize_t length = readlink(path.c_str(), target.data(), target.size() - 1);
    return length > 0 ? std::string(target.data(), static_cast<std::size_t>(length)) : std::string();
}

}  // namespace

std::unique_ptr<DeviceLink> DeviceLink::Make(const std::string& linkPath, const std::string& devicePath,
                                             std::string& error) {
    struct stat existing {};
    // A stale link of a radio that was killed may be replaced; anything else under that name is not ours.
    if (lstat(linkPath.c_str(), &existing) == 0 && !S_ISLNK(existing.st_mode)) {
        error = "--link " + linkPath + ": the name is taken by something that is no link";
        return nullptr;
    }
    const std::string temporary = TemporaryName(linkPath);
    unlink(temporary.c_str());
    if (symlink(devicePath.c_str(), temporary.c_str()) != 0 || rename(temporary.c_str(), linkPath.c_str()) != 0) {
        error = "--link " + linkPath + ": " + std::strerror(errno);
        unlink(temporary.c_str());
        return nullptr;
    }
    return std::unique_ptr<DeviceLink>(new DeviceLink(linkPath, devicePath));
}

DeviceLink::DeviceLink(std::string linkPath, std::string devicePath)
    : linkPath_(std::move(linkPath)), devicePath_(std::move(devicePath)) {}

DeviceLink::~DeviceLink() { Remove(); }

void DeviceLink::Remove() {
    if (removed_) return;
    removed_ = true;
    // Another radio may have taken the name since; its link stays.
    if (LinkTarget(linkPath_) == devicePath_) unlink(linkPath_.c_str());
}

}  // namespace qr5820::virtual_radio
