/*
 * Prepares what each desktop test shares. SetUp sets QR5820_NO_SYSTEM_PORTS and an empty
 * QR5820_PORTS before giving the link its port table. StartRadio launches a virtual radio and
 * makes its device the only port. Start builds the real UpdaterDialog on the fixture's link, image
 * and banner. TearDown destroys the dialog before stopping the radio and fails the test if an
 * unexpected modal dialog appeared.
 */
#include "desktop_fixture.h"

#include "resources/embedded_firmware.h"
#include "support/temp_files.h"

#include <sstream>

namespace qr5820::test {

void DesktopFixture::SetUp() {
    qputenv("QR5820_NO_SYSTEM_PORTS", "1");
    SetPorts({});
    link.SetPortTable(ports);
}

void DesktopFixture::TearDown() {
    // Reset before the radio stops, so the port the dialog holds is closed first.
    dialog.reset();
    if (radio) radio->Stop();
    qunsetenv("QR5820_PORTS");
    qunsetenv("QR5820_NO_SYSTEM_PORTS");
    EXPECT_EQ(answerer.unexpectedDialogs, 0) << "a modal dialog came up that the test did not expect";
}

void DesktopFixture::SetPorts(const std::vector<std::string>& paths) {
    std::string joined;
    // Joined with ':' and no leading separator: {"/dev/a", "/dev/b"} gives "/dev/a:/dev/b", and an
    // empty list gives an empty variable.
    for (const auto& path : paths) joined += (joined.empty() ? "" : ":") + path;
    qputenv("QR5820_PORTS", QByteArray::fromStdString(joined));
}

void DesktopFixture::StartRadio(std::vector<std::string> options) {
    dumpPath = TempPath("flash.bin");
    transcriptPath = TempPath("radio.log");
    // The first of the updater's trial speeds, so the loader search ends at its first try.
    options.insert(options.end(), {"--entry-baud", "9600", "--dump", dumpPath, "--transcript", transcriptPath});
    radio = std::make_unique<VirtualRadioProcess>(options);
    ASSERT_TRUE(radio->ok()) << "the virtual radio did not start";
    SetPorts({radio->devicePath()});
}

void DesktopFixture::Start(const QStringList& words, std::span<const uint8_t> firmware) {
    // The program name goes in front, so words holds only what follows it, as on a real command
    // line.
    dialog = std::make_unique<app::UpdaterDialog>(link, image, firmware, QStringList{"qr5820-updater"} + words, banner);
    dialog->OnInitDialog();
    dialog->show();
}

void DesktopFixture::Start(const QStringList& words) { Start(words, EmbeddedFirmware()); }

std::vector<unsigned char> DesktopFixture::StopRadioAndReadFlash() {
    // The dialog keeps its chosen port open; the radio writes its dump when stopped.
    dialog.reset();
    EXPECT_EQ(radio->Stop(), 0);
    radio.reset();
    return ReadBytes(dumpPath);
}

std::vector<std::string> DesktopFixture::Transcript() const { return ReadLines(transcriptPath); }

std::vector<std::string> Events(const std::vector<std::string>& transcript, const std::string& event) {
    std::vector<std::string> lines;
    for (const auto& line : transcript) {
        std::istringstream fields(line);
        std::string time, kind;
        // The time field is read and discarded; a line with fewer than two fields leaves kind
        // empty.
        fields >> time >> kind;
        if (kind == event) lines.push_back(line);
    }
    return lines;
}

}  // namespace qr5820::test
