#pragma once
// The main dialog's behaviour on a recording view, with its own link and image and a port table
// that holds only the ports a test names.

#include "desktop/main_dialog_behaviour.h"
#include "recording_views.h"

#include <gtest/gtest.h>

#include <memory>
#include <span>
#include <string>
#include <vector>

namespace qr5820::test {

class MainViewFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // The port table holds exactly these device paths.
    static void SetPorts(const std::vector<std::string>& paths);
    // Creates the behaviour with the command-line words after the program name and runs its start-up.
    void Start(const std::vector<std::string>& words, std::span<const uint8_t> firmware);
    void Start(const std::vector<std::string>& words = {});

    // Where a log line stands; fails the test when it is missing.
    size_t At(const std::string& line) const;

    RecordingMainView view;
    PortTable ports;  // this test's own: it numbers only the ports this test named
    LoaderLink link;
    FirmwareImage image;
    std::unique_ptr<desktop::MainDialogBehaviour> dialog;
};

}  // namespace qr5820::test
