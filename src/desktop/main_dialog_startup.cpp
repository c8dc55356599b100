// The main dialog's start-up: command-line words, the embedded image, the title, the banner during
// the port probe, and the enable and visibility rules.

#include "desktop/desktop_texts.h"
#include "desktop/main_dialog_behaviour.h"
#include "desktop/main_view.h"
#include "desktop/shown_text.h"
#include "platform/port_details.h"
#include "platform/port_table.h"
#include "protocol/primitives.h"
#include "update/image_state.h"
#include "update/messages.h"
#include "update/speed_defaults.h"

#include <cctype>
#include <cstdio>

namespace qr5820::desktop {
namespace {

// The whole argument, in any letter case.
bool IsWord(const std::string& argument, const char* word) {
    if (argument.size() != std::char_traits<char>::length(word)) return false;
    for (size_t i = 0; i < argument.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(argument[i])) != word[i]) return false;
    return true;
}

constexpr MainControl kBootControls[] = {MainControl::BootVersionLabel, MainControl::BootChecksumLabel,
                                         MainControl::BootVersion, MainControl::BootChecksum};

}  // namespace

void MainDialogBehaviour::OnInitDialog() {
    // How the window starts, whatever the face: the plain title, Exit as the default button, and the
    // displays that only "set" and "boot" bring out hidden.
    view_.SetTitle(kTitleUpdater);
    view_.SetDefaultButton(MainControl::Exit);
    view_.SetVisible(MainControl::SpecialSettings, false);
    for (MainControl boot : kBootControls) view_.SetVisible(boot, false);

    state_.speedChoice = kSpeedChoiceHigh;
    Enable(MainControl::Write, false);
    Enable(MainControl::Exit, false);
    state_.highSpeedCode = kDefaultHighSpeedCode;
    state_.normalSpeedCode = kDefaultNormalSpeedCode;
    state_.useUserFile = 0;
    state_.userFilePath.clear();

    ParseCommandLine();
    const bool firmwareValid = PrepareStartupImage();
    const std::string title = Latin1ToUtf8(WindowTitle(state_, firmwareValid));
    view_.SetTitle(title);

    view_.ShowBanner(BannerTexts{title, kTextCheckingPorts});
    comPort_ = 0;
    FillPortList();
    view_.HideBanner();

    view_.SetVisible(MainControl::SpecialSettings, state_.designerMode == 1);
    Enable(MainControl::Write, firmwareValid);
    Enable(MainControl::Exit, true);
    FillSpeedList();
    Enable(MainControl::SpeedList, IsEnabled(MainControl::PortList));
    view_.FocusFirstControl();
}

void MainDialogBehaviour::ParseCommandLine() {
    state_.designerMode = 0;
    state_.bootCheck = 0;
    // Anything but the two words is ignored.
    for (size_t i = 1; i < arguments_.size(); ++i) {
        if (IsWord(arguments_[i], "set")) {
            state_.designerMode = 1;
            ShowBox(kTextDesignerVersion, kTitleUpdater, BoxIcon::Information, BoxButtons::Ok);
        } else if (IsWord(arguments_[i], "boot")) {
            state_.bootCheck = 1;
            ShowBox(kTextBootCheckEnabled, kTitleUpdater, BoxIcon::Information, BoxButtons::Ok);
        }
    }
}

bool MainDialogBehaviour::PrepareStartupImage() {
    PreparedImage prepared;
    if (!LoadImageIntoState(state_, image_, ImageSource{embeddedFirmware_, {}, false}, prepared)) {
        ShowBox(kTextInvalidFirmware, kTitleError, BoxIcon::None, BoxButtons::Ok);
        (void)LinkClose(link_, nullptr);  // nothing can be written without a valid image
        return false;
    }
    view_.SetText(MainControl::Checksum, ChecksumText(state_.mainChecksum));
    if (state_.bootCheck == 1) ShowBootDisplays(ChecksumText(prepared.bootChecksum));
    return true;
}

void MainDialogBehaviour::ShowBootDisplays(const std::string& bootChecksumText) {
    for (MainControl boot : kBootControls) view_.SetVisible(boot, true);
    view_.SetText(MainControl::BootVersion, Latin1ToUtf8(VersionText(state_.bootVersion)));
    view_.SetText(MainControl::BootChecksum, bootChecksumText);
}

void MainDialogBehaviour::FillPortList() {
    view_.SetWaitCursor(true);
    std::vector<ListEntry> entries;
    int selected = -1;
    // A number without a device cannot open, so only the numbers the table names a device for are
    // tried, in ascending order; reading the table once keeps the probe from asking the system for
    // every number again (a slow call under some systems).
    const std::vector<std::string> table = link_.Ports() ? link_.Ports()->Read() : std::vector<std::string>{};
    int lastTried = 0;
    for (int n = 1; n <= static_cast<int>(table.size()); ++n) {
        if (table[static_cast<size_t>(n) - 1].empty()) continue;
        lastTried = n;
        // The port stays open between tries; the next number closes it.
        link_.SetPortNumber(n);
        if (!link_.SetOpen(1) || !link_.IsSerialPort()) continue;
        char text[16];
        std::snprintf(text, sizeof text, "%d", n);
        entries.push_back({text, n, PortDetailsText(DescribePort(link_.DevicePath()))});
        if (!portFound_ && comPort_ == 0) {
            selected = static_cast<int>(entries.size()) - 1;
            comPort_ = n;
            portFound_ = true;
        }
    }
    // The link is left as a try of every number leaves it: on the highest number, and closed unless
    // that one opened.
    if (lastTried != kHighestPortNumber) link_.SetPortNumber(kHighestPortNumber);
    view_.FillList(MainControl::PortList, entries, selected);
    if (comPort_ != 0) OnPortSelected(comPort_);
    if (!portFound_) Enable(MainControl::PortList, false);
    // Keys pressed and clicks made while the probe held the thread are dropped, not acted on.
    view_.DiscardInput(InputKind::Keyboard);
    view_.DiscardInput(InputKind::Mouse);
    view_.SetWaitCursor(false);
}

void MainDialogBehaviour::FillSpeedList() {
    const std::vector<ListEntry> entries = {{"High", kSpeedChoiceHigh, {}}, {"Normal", kSpeedChoiceNormal, {}}};
    view_.FillList(MainControl::SpeedList, entries, state_.speedChoice == kSpeedChoiceHigh ? 0 : 1);
}

}  // namespace qr5820::desktop
