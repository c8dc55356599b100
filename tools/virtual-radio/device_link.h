#pragma once

#include <memory>
#include <string>

namespace qr5820::virtual_radio {

// A symbolic link to the radio's device, made as udev makes the links under /dev/serial/by-path (a link under
// a temporary name renamed into place), so that a program watching the folder sees the adapter arrive. It
// goes away with the radio: removed when destroyed, if it still leads to this device.
class DeviceLink {
public:
    // nullptr with a message when the link cannot be made (the folder is missing, the name is taken by
    // something that is no link).
    static std::unique_ptr<DeviceLink> Make(const std::string& linkPath, const std::string& devicePath,
                                            std::string& error);
    ~DeviceLink();
    DeviceLink(const DeviceLink&) = delete;
    DeviceLink& operator=(const DeviceLink&) = delete;

    // Removes the link now (the cable is pulled); later calls do nothing.
    void Remove();

private:
    DeviceLink(std::string linkPath, std::string devicePath);

    std::string linkPath_;
    std::string devicePath_;
    bool removed_ = false;
};

}  // namespace qr5820::virtual_radio
