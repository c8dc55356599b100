// --only: which adapters a watched folder may use.

#include "station/adapter_filter.h"

#include <gtest/gtest.h>

namespace qr5820 {
namespace {

// The vendor and product strings are stored as given, so matching them regardless of letter case
// is left to the code under test.
PortDetails Usb(const std::string& vendor, const std::string& product) {
    PortDetails details;
    details.devicePath = "/dev/ttyUSB0";
    details.vendorId = vendor;
    details.productId = product;
    return details;
}

// A valid id is exactly four hex digits, a colon, and four hex digits, and is returned in lower
// case. Empty text, a missing part, three or five digits, a non-hex digit or another separator all
// yield a false result.
TEST(OnlyFilter, ParsesVendorAndProductInEitherCase) {
    EXPECT_EQ(ParseUsbId("0403:6001"), (UsbId{"0403", "6001"}));
    EXPECT_EQ(ParseUsbId("10C4:EA60"), (UsbId{"10c4", "ea60"}));
    for (const char* bad : {"", "0403", "0403:", "403:6001", "0403:60011", "04g3:6001", "0403-6001"})
        EXPECT_FALSE(ParseUsbId(bad)) << bad;
}

// An empty list refuses nothing, and matching ignores case. A refused adapter is named in the
// message. A device with no vendor or product id gets its own message.
TEST(OnlyFilter, LetsThroughOnlyTheNamedAdapters) {
    const std::vector<UsbId> only = {{"0403", "6001"}, {"10c4", "ea60"}};
    EXPECT_EQ(OnlyRefusal({}, PortDetails{}), "") << "without --only every serial device is a slot";
    EXPECT_EQ(OnlyRefusal(only, Usb("0403", "6001")), "");
    EXPECT_EQ(OnlyRefusal(only, Usb("10C4", "EA60")), "");
    EXPECT_EQ(OnlyRefusal(only, Usb("1546", "01a7")), "adapter 1546:01a7 is not one of --only");
    PortDetails pty;
    pty.devicePath = "/dev/pts/3";
    EXPECT_EQ(OnlyRefusal(only, pty), "no USB adapter (--only)");
}

}  // namespace
}  // namespace qr5820
