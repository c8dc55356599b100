#pragma once
// The real main dialog on Qt's offscreen platform, with its own link, image and banner, the port
// table limited to the ports a test names, and a modal answerer for every box it shows. The link's
// clock makes no pauses: a write still sends every block, without the 20 s a radio needs.

#include "app/banner.h"
#include "app/updater_dialog.h"
#include "modal_answerer.h"
#include "support/no_pause_clock.h"
#include "support/virtual_radio_process.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <memory>
#include <span>
#include <string>
#include <vector>

namespace qr5820::test {

class DesktopFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // The port table holds exactly these device paths, as ports 1, 2, ...
    void SetPorts(const std::vector<std::string>& paths);
    // Starts a virtual radio (answers at once, no wire time) with a flash dump and a transcript,
    // and makes it the only port.
    void StartRadio(std::vector<std::string> options = {});
    // Creates the dialog with the command-line words after the program name and runs its start-up.
    void Start(const QStringList& words, std::span<const uint8_t> firmware);
    void Start(const QStringList& words = {});

    template <class T>
    T* Find(const char* name) const {
        T* widget = dialog->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(widget, nullptr) << "no control named " << name;
        return widget;
    }
    // Stops the radio and reads what it wrote.
    std::vector<unsigned char> StopRadioAndReadFlash();
    std::vector<std::string> Transcript() const;

    ModalAnswerer answerer;
    PortTable ports;  // this test's own: it numbers only the ports this test named
    NoPauseClock clock;
    LoaderLink link{SystemSerialDevices(), clock};
    FirmwareImage image;
    app::Banner banner;
    std::unique_ptr<app::UpdaterDialog> dialog;
    std::unique_ptr<VirtualRadioProcess> radio;
    std::string dumpPath, transcriptPath;
};

// The transcript lines whose event (second field) is `event`.
std::vector<std::string> Events(const std::vector<std::string>& transcript, const std::string& event);

}  // namespace qr5820::test
