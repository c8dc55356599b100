#pragma once
// The texts a person sees during a Write, exactly as the program shows them.

#include "protocol/result_code.h"

#include <string>

namespace qr5820 {

class FrontEnd;

inline constexpr const char* kTitleUpdater = "Updater for QR-5820";
inline constexpr const char* kTitleError = "Error";
inline constexpr const char* kTitleFirmwareTypeChange = "Firmware Type Change";
inline constexpr const char* kTitleVersionChange = "Trelmar Updater";

inline constexpr const char* kTextBootCheckEnabled =
    "Boot version check enabled, Boot Program will be updated if necessary.";
inline constexpr const char* kTextWritingCompleted = "Writing completed.";
inline constexpr const char* kTextCanceled = "Operation has been canceled";
inline constexpr const char* kTextInvalidFirmware = "The firmware file selected is not valid for this model.";
inline constexpr const char* kTextPortOpenFailed = "The COM port cannot be opened.";
inline constexpr const char* kTextWrongModel = "Check Model Name and Market Code.";
inline constexpr const char* kTextConnection =
    "Ensure that all connections between the transceiver and the PC as well as the COM port settings are in "
    "place.\nPlease try again.";

// The error text for a result code; every code without a text of its own gets the connection text.
std::string ResultMessageText(ResultCode code);

// One error box for the code; returns 0.
int ShowResultMessage(FrontEnd& ui, ResultCode code);

}  // namespace qr5820
