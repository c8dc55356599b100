// What a port list shows about a device, read from a system tree laid out by the test.

#include "platform/port_details.h"
#include "support/temp_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace qr5820 {
namespace {

namespace fs = std::filesystem;

// Makes the parent folders first. The stream closes at the end of the statement, so the file is
// complete before the next step.
void WriteFile(const fs::path& file, const std::string& text) {
    fs::create_directories(file.parent_path());
    std::ofstream(file) << text;
}

// A USB adapter behind ttyUSB0 (with a by-id link), a plain UART behind ttyS0.
class FakeSystem : public ::testing::Test {
protected:
    // Removes the tree of an earlier run first. The USB attributes lie two folders above the tty
    // folder that sys/class/tty/ttyUSB0/device points at, so the ids are found only by climbing
    // from the interface to the device.
    void SetUp() override {
        root = test::TempPath("fake-system");
        fs::remove_all(root);
        const fs::path usbDevice = root / "sys/devices/pci0/usb1/1-1";
        const fs::path usbTty = usbDevice / "1-1:1.0/ttyUSB0";
        fs::create_directories(usbTty);
        WriteFile(usbDevice / "idVendor", "0403\n");
        WriteFile(usbDevice / "idProduct", "6001\n");
        WriteFile(usbDevice / "manufacturer", "FTDI\n");
        WriteFile(usbDevice / "product", "FT232R USB UART\n");
        WriteFile(usbDevice / "serial", "A50285BI\n");
        fs::create_directories(root / "sys/class/tty/ttyUSB0");
        fs::create_directory_symlink(usbTty, root / "sys/class/tty/ttyUSB0/device");

        const fs::path uart = root / "sys/devices/pnp0/00:01";
        fs::create_directories(uart);
        fs::create_directories(root / "sys/class/tty/ttyS0");
        fs::create_directory_symlink(uart, root / "sys/class/tty/ttyS0/device");

        // The device nodes are empty files. The by-id and by-path links are relative and resolve
        // to dev/ttyUSB0 inside this tree.
        WriteFile(root / "dev/ttyUSB0", "");
        WriteFile(root / "dev/ttyS0", "");
        fs::create_directories(root / "dev/serial/by-id");
        fs::create_symlink("../../ttyUSB0", root / "dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0");
        fs::create_directories(root / "dev/serial/by-path");
        fs::create_symlink("../../ttyUSB0", root / "dev/serial/by-path/pci-0000:00:14.0-usb-0:3.2:1.0-port0");
    }

    // Points DescribePort at the fake dev and sys folders instead of the system's own.
    PortDetails Describe(const std::string& name) {
        return DescribePort((root / "dev" / name).string(), (root / "sys").string(), (root / "dev/serial/by-id").string(),
                            (root / "dev/serial/by-path").string());
    }

    fs::path root;
};

// The trailing newlines of the attribute files must not appear in the values. The text is the
// path, a dash, the manufacturer and product, then vendor:product in parentheses.
TEST_F(FakeSystem, UsbAdapterReportsItsIdsTextsAndStableName) {
    const PortDetails usb = Describe("ttyUSB0");
    EXPECT_TRUE(usb.IsUsb());
    EXPECT_EQ(usb.vendorId, "0403");
    EXPECT_EQ(usb.productId, "6001");
    EXPECT_EQ(usb.manufacturer, "FTDI");
    EXPECT_EQ(usb.product, "FT232R USB UART");
    EXPECT_EQ(usb.serialNumber, "A50285BI");
    EXPECT_EQ(fs::path(usb.byIdPath).filename(), "usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0");
    EXPECT_EQ(fs::path(usb.byPathPath).filename(), "pci-0000:00:14.0-usb-0:3.2:1.0-port0");
    EXPECT_EQ(PortDetailsText(usb), usb.devicePath + " \u2014 FTDI FT232R USB UART (0403:6001)");
}

// ttyS0 has a device link but no USB attributes, and ttyNOSUCH has no entry at all. Both give the
// path alone, with no stable names.
TEST_F(FakeSystem, PlainUartAndUnknownDeviceGiveThePathAlone) {
    for (const char* name : {"ttyS0", "ttyNOSUCH"}) {
        const PortDetails details = Describe(name);
        EXPECT_FALSE(details.IsUsb()) << name;
        EXPECT_TRUE(details.byIdPath.empty()) << name;
        EXPECT_TRUE(details.byPathPath.empty()) << name;
        EXPECT_EQ(PortDetailsText(details), details.devicePath) << name;
    }
}

}  // namespace
}  // namespace qr5820
