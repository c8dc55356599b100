#pragma once
// The desktop program's own captions and texts, exactly as a person sees them, in either face.

namespace qr5820::desktop {

inline constexpr const char* kTextDesignerVersion = "This is Special Version for Designer!";
inline constexpr const char* kTextCheckingPorts = "Checking COM Port Connection.....";
inline constexpr const char* kTextExitQuestion = "Do you wish to exit this program?";
inline constexpr const char* kTitleConfirmation = "Confirmation";
inline constexpr const char* kTextMustInputFileName = "Must input file name";
inline constexpr const char* kTitleInputError = "ERROR";
inline constexpr const char* kSpecialSettingsTitle = "Special Settings";

// The About dialog: its title is the main window's with the release code in place of the version.
inline constexpr const char* kAboutReleaseCode = "Q512-4T";
inline constexpr const char* kAboutProductLine = "Updater for QR-5820";
inline constexpr const char* kAboutMenuText = "&About QR-5820_Updater...";

// Why a log-off or shut-down is refused while a Write runs.
inline constexpr const char* kTextWriteRunning = "A firmware write is running. Wait until it has finished.";

}  // namespace qr5820::desktop
