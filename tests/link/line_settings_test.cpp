/*
 * Checks ParseLineSettings, which reads baud, parity, data bits and stop bits from four
 * comma-separated fields with optional blanks. Also checks StripSpaces, which removes every blank
 * from the stored text.
 */
#include "platform/line_settings.h"

#include <gtest/gtest.h>

#include <ostream>

namespace qr5820 {
namespace {

// The fields after valid are read only for valid cases.
struct LineCase {
    const char* name;
    const char* text;
    bool valid;
    uint32_t baud;
    char parity;
    int dataBits;
    int stopBits;
};

// Names the case in test output instead of dumping its bytes.
void PrintTo(const LineCase& c, std::ostream* os) { *os << c.name << " \"" << c.text << '"'; }

class LineSettingsParse : public ::testing::TestWithParam<LineCase> {};

// The assert stops a case before parsed is dereferenced when it holds no value. Refused cases
// check nothing further.
TEST_P(LineSettingsParse, AcceptsOnlyFourWellFormedFields) {
    const LineCase& c = GetParam();
    const auto parsed = ParseLineSettings(c.text);
    ASSERT_EQ(parsed.has_value(), c.valid) << c.text;
    if (!c.valid) return;
    EXPECT_EQ(parsed->baud, c.baud);
    EXPECT_EQ(parsed->parity, c.parity);
    EXPECT_EQ(parsed->dataBits, c.dataBits);
    EXPECT_EQ(parsed->stopBits, c.stopBits);
}

// Lower-case parity comes back upper case. A zero baud, nine data bits, three stop bits, an
// unknown parity and a baud with letters after it are all refused.
INSTANTIATE_TEST_SUITE_P(Cases, LineSettingsParse, ::testing::Values(
    LineCase{"Default", "9600,N,8,2", true, 9600, 'N', 8, 2},
    LineCase{"BlanksAroundCommas", " 19200 , N , 8 , 2 ", true, 19200, 'N', 8, 2},
    LineCase{"LowerCaseParity", "57600,e,7,1", true, 57600, 'E', 7, 1},
    LineCase{"FastestSpeedCode", "921600,N,8,2", true, 921600, 'N', 8, 2},
    LineCase{"Empty", "", false, 0, 0, 0, 0},
    LineCase{"BaudOnly", "9600", false, 0, 0, 0, 0},
    LineCase{"ThreeFields", "9600,N,8", false, 0, 0, 0, 0},
    LineCase{"FiveFields", "9600,N,8,2,1", false, 0, 0, 0, 0},
    LineCase{"BaudNotANumber", "fast,N,8,2", false, 0, 0, 0, 0},
    LineCase{"BaudZero", "0,N,8,2", false, 0, 0, 0, 0},
    LineCase{"UnknownParity", "9600,X,8,2", false, 0, 0, 0, 0},
    LineCase{"NineDataBits", "9600,N,9,2", false, 0, 0, 0, 0},
    LineCase{"ThreeStopBits", "9600,N,8,3", false, 0, 0, 0, 0},
    LineCase{"TrailingGarbage", "9600x,N,8,2", false, 0, 0, 0, 0}),
    [](const auto& info) { return info.param.name; });

TEST(LineSettingsText, StoredWithoutAnyBlank) {
    EXPECT_EQ(StripSpaces(" 115200 ,N, 8 ,2 "), "115200,N,8,2");
}

}  // namespace
}  // namespace qr5820
