#include "update/special_settings.h"

#include "protocol/primitives.h"
#include "update/image_state.h"
#include "update/messages.h"
#include "update/updater.h"

namespace qr5820 {

SpecialSettingsResult ApplySpecialSettings(Updater& updater, FirmwareImage& image, const SpecialSettings& chosen) {
    UpdaterState& state = updater.state;
    state.normalSpeedCode = chosen.normalSpeedCode;
    state.highSpeedCode = chosen.highSpeedCode;
    state.useUserFile = chosen.useUserFile;
    state.userFilePath = chosen.userFilePath;

    SpecialSettingsResult result;
    // Without a user file the firmware in use stays as it is, also an earlier user file.
    if (state.useUserFile == 0) return result;

    result.reloaded = true;
    const ImageSource source{{}, state.userFilePath, true};
    PreparedImage prepared;
    result.valid = LoadImageIntoState(state, image, source, prepared);
    if (result.valid) {
        result.checksumText = ChecksumText(state.mainChecksum);
    } else {
        result.error = prepared.error;
        updater.ui.ShowMessageBox(kTextInvalidFirmware, kTitleError, BoxIcon::None, BoxButtons::Ok);
        // No Write can follow an invalid image; the port is closed on a best-effort basis.
        (void)LinkClose(updater.link, nullptr);
    }
    result.title = WindowTitle(state, result.valid);
    return result;
}

}  // namespace qr5820
