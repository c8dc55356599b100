#include "cli/common/firmware_choice.h"

#include "protocol/loader_link.h"
#include "update/image_state.h"
#include "update/messages.h"
#include "update/special_settings.h"
#include "update/updater.h"

namespace qr5820 {

std::string PrepareFirmware(UpdaterState& state, FirmwareImage& image, std::span<const uint8_t> embeddedFirmware,
                            const FirmwareChoice& choice, FrontEnd& ui) {
    // A file of the user's takes the embedded firmware's place, so the embedded one is not prepared too.
    PreparedImage prepared;
    if (choice.file.empty() && !LoadImageIntoState(state, image, ImageSource{embeddedFirmware, {}, false}, prepared)) {
        ui.ShowMessageBox(kTextInvalidFirmware, kTitleError, BoxIcon::Error, BoxButtons::Ok);
        return ImageErrorText(prepared.error, "embedded firmware");
    }
    LoaderLink unusedLink;  // the Special Settings close a port; none is open yet
    Updater updater(state, unusedLink, ui);
    const SpecialSettings chosen{choice.normalCode, choice.highCode, choice.file.empty() ? 0 : 1, choice.file};
    const SpecialSettingsResult applied = ApplySpecialSettings(updater, image, chosen);
    return applied.valid ? std::string() : ImageErrorText(applied.error, choice.file);
}

}  // namespace qr5820
