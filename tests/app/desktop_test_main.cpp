// The dialog tests run the real windows on Qt's offscreen platform: no display is needed. The
// user's settings and data folders are scratch folders of this run, so a test can see what was written there
// and the Writes' records stay out of the user's own history.

#include "app/forgetful_settings.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTemporaryDir>

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir userConfig;
    qputenv("XDG_CONFIG_HOME", userConfig.path().toLocal8Bit());
    QTemporaryDir userData;
    qputenv("XDG_DATA_HOME", userData.path().toLocal8Bit());
    qunsetenv("QR5820_HISTORY");
    QApplication application(argc, argv);
    // As the program does.
    const qr5820::app::ForgetfulSettings nothingKept;
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
