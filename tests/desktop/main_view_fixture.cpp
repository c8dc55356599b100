/*
 * Runs each desktop test on a port table built only from QR5820_PORTS, with QR5820_NO_SYSTEM_PORTS
 * set during SetUp and both variables cleared in TearDown. Start builds the behaviour over the
 * fixture's view, link and image, then runs its start-up at once.
 */
#include "main_view_fixture.h"

#include "resources/embedded_firmware.h"

#include <algorithm>
#include <cstdlib>

namespace qr5820::test {

void MainViewFixture::SetUp() {
    setenv("QR5820_NO_SYSTEM_PORTS", "1", 1);
    SetPorts({});
    link.SetPortTable(ports);
}

void MainViewFixture::TearDown() {
    // The behaviour is destroyed before the environment variables are removed.
    dialog.reset();
    unsetenv("QR5820_PORTS");
    unsetenv("QR5820_NO_SYSTEM_PORTS");
}

void MainViewFixture::SetPorts(const std::vector<std::string>& paths) {
    std::string joined;
    // Paths are joined with ':'; for example {"/dev/a", "/dev/b"} becomes "/dev/a:/dev/b", and an
    // empty list gives an empty value.
    for (const auto& path : paths) joined += (joined.empty() ? "" : ":") + path;
    setenv("QR5820_PORTS", joined.c_str(), 1);
}

void MainViewFixture::Start(const std::vector<std::string>& words, std::span<const uint8_t> firmware) {
    std::vector<std::string> arguments = {"qr5820-updater"};
    arguments.insert(arguments.end(), words.begin(), words.end());
    dialog = std::make_unique<desktop::MainDialogBehaviour>(view, link, image, firmware, arguments);
    dialog->OnInitDialog();
}

void MainViewFixture::Start(const std::vector<std::string>& words) { Start(words, EmbeddedFirmware()); }

size_t MainViewFixture::At(const std::string& line) const {
    const auto found = std::find(view.log.begin(), view.log.end(), line);
    // EXPECT rather than ASSERT lets the caller go on: a missing line returns the log's size,
    // which compares greater than any index that was found.
    EXPECT_NE(found, view.log.end()) << "never logged: " << line;
    return static_cast<size_t>(found - view.log.begin());
}

}  // namespace qr5820::test
