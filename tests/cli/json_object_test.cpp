// The command line's one JSON writer: what a script parses must be valid JSON whatever a port name, a
// radio's answer or a message holds, and the members come out in the order the README documents.

#include "cli/common/json_object.h"

#include <gtest/gtest.h>

#include <string>

namespace qr5820 {
namespace {

// Each case is named by `name`, which becomes the test's suffix; `literal` is the whole JSON
// token, its quotes included.
struct EscapeCase {
    const char* name;
    std::string text;
    std::string literal;
};

class JsonStringTest : public testing::TestWithParam<EscapeCase> {};

TEST_P(JsonStringTest, EscapesWhatJsonRequires) { EXPECT_EQ(JsonString(GetParam().text), GetParam().literal); }

INSTANTIATE_TEST_SUITE_P(
    Cases, JsonStringTest,
    testing::Values(
        EscapeCase{"empty", "", R"("")"},
        EscapeCase{"plain", "/dev/ttyUSB0", R"("/dev/ttyUSB0")"},
        EscapeCase{"quote", R"(say "OK")", R"("say \"OK\"")"},
        EscapeCase{"backslash", R"(\\.\COM3)", R"("\\\\.\\COM3")"},
        EscapeCase{"newline_return_tab", "a\nb\rc\td", R"("a\nb\rc\td")"},
        EscapeCase{"nul", std::string("a\0b", 3), R"("a\u0000b")"},
        EscapeCase{"other_controls", "\x01\x08\x0c\x1b\x1f", R"("\u0001\u0008\u000c\u001b\u001f")"},
        EscapeCase{"space_and_delete_pass", " \x7f", "\" \x7f\""},
        EscapeCase{"utf8_passes_unchanged", "Ä€ 😀", "\"Ä€ 😀\""},
        EscapeCase{"high_bytes_are_not_controls", "\xc2\x85\xff", "\"\xc2\x85\xff\""}),
    [](const testing::TestParamInfo<EscapeCase>& info) { return std::string(info.param.name); });

TEST(JsonObjectTest, MembersInOrderWithEveryKind) {
    JsonObject object;
    object.String("port", "COM3")
        .Integer("exit_status", 1)
        .Integer("holder_pid", 4000000000LL)
        .Bool("busy", true)
        .Bool("exists", false)
        .Null("speed_code")
        .Fixed("seconds", 12.3456, 3)
        .Fixed("bytes_per_second", 2047.5, 0);
    // Fixed rounds to the given places: 12.3456 at 3 places gives 12.346, and 2047.5 at 0 places
    // gives 2048 with no decimal point. Integer carries 4000000000, which lies beyond a 32-bit
    // int.
    EXPECT_EQ(object.Text(), R"({"port":"COM3","exit_status":1,"holder_pid":4000000000,"busy":true,"exists":false,)"
                             R"("speed_code":null,"seconds":12.346,"bytes_per_second":2048})");
}

TEST(JsonObjectTest, LineEndsTheObjectForJsonLines) {
    JsonObject object;
    // An empty object still prints as {}. A newline inside a value is escaped, so each object
    // takes exactly one line of JSON Lines.
    EXPECT_EQ(object.Line(), "{}\n");
    object.String("text", "line\n");
    EXPECT_EQ(object.Line(), "{\"text\":\"line\\n\"}\n");
}

TEST(JsonObjectTest, NamesAreEscapedToo) {
    JsonObject object;
    object.Integer("a\"b", -5);
    EXPECT_EQ(object.Text(), R"({"a\"b":-5})");
}

TEST(JsonObjectTest, FixedNeverCutsALargeValue) {
    JsonObject object;
    object.Fixed("seconds", 1e80, 3);
    const std::string text = object.Text();
    EXPECT_EQ(text.substr(0, 12), R"({"seconds":1)");
    EXPECT_EQ(text.substr(text.size() - 5), ".000}");
    // The value 1e80 prints as 81 integer digits, then a point and three places. Checking the
    // first digit, the tail and the total length shows that no digit is dropped.
    EXPECT_EQ(text.size(), std::string(R"({"seconds":})").size() + 81 + 4);
}

}  // namespace
}  // namespace qr5820
