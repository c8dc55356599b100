#pragma once
// The controls of the two dialogs, named by what they are, and the entries of their lists. A face
// maps each to a widget of its toolkit.

#include <string>
#include <vector>

namespace qr5820::desktop {

enum class MainControl {
    SpecialSettings,
    PortList,
    SpeedList,
    Checksum,
    Progress,
    Write,
    Exit,
    BootVersion,
    BootChecksum,
    BootVersionLabel,
    BootChecksumLabel,
};
inline constexpr int kMainControlCount = static_cast<int>(MainControl::BootChecksumLabel) + 1;

enum class SettingsControl { UseUserFile, Path, Refer, NormalSpeedList, HighSpeedList, Set };

struct ListEntry {
    std::string text;
    int data = 0;         // the item data a selection hands back
    std::string tooltip;  // empty: none
    bool operator==(const ListEntry&) const = default;
};

// An open-file dialog's one filter: the caption a person reads and the pattern it shows.
struct FileFilter {
    const char* caption;
    const char* pattern;
};

}  // namespace qr5820::desktop
