// The window-manager tests run on a real X server that openbox manages (with-openbox.sh starts
// both): there a window is drawn only after the window manager has mapped it, unlike on Qt's
// offscreen platform or a bare X server.

#include <gtest/gtest.h>

#include <QApplication>

#include <cstdio>

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        std::fprintf(stderr, "desktop_window_manager_tests: no X display; run it through with-openbox.sh\n");
        return 77;
    }
    qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
