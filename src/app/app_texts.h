#pragma once
// The desktop program's own captions and texts, exactly as a person sees them.

namespace qr5820::app {

inline constexpr const char* kTitlePattern = "Updater for QR-5820     Ver. <<x>>";
inline constexpr const char* kTextDesignerVersion = "This is Special Version for Designer!";
inline constexpr const char* kTextCheckingPorts = "Checking COM Port Connection.....";
inline constexpr const char* kTextExitQuestion = "Do you wish to exit this program?";
inline constexpr const char* kTitleConfirmation = "Confirmation";
inline constexpr const char* kTextMustInputFileName = "Must input file name";
inline constexpr const char* kTitleInputError = "ERROR";
inline constexpr const char* kSrecFileFilter = "MOT File(*.srec)";

// The About dialog: its title carries the release code in place of the version.
inline constexpr const char* kAboutReleaseCode = "Q512-4T";
inline constexpr const char* kAboutProductLine = "Updater for QR-5820";

}  // namespace qr5820::app
