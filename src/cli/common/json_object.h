#pragma once
// The one JSON writer of the command line: string literals escaped as JSON asks (quote, backslash and
// the control characters; every other byte, UTF-8 included, passes as it is) and flat objects whose
// members keep the order they were added in, one object per line for JSON Lines. The members every command
// prints are described in docs/json-schema.md.

#include <string>
#include <string_view>

namespace qr5820 {

// The "schema" member of every object. It rises only when a member changes its meaning or goes away; new
// members and new events come without a new number, and a script skips what it does not know.
inline constexpr int kJsonSchemaVersion = 1;

// text as a JSON string literal, quotes included.
std::string JsonString(std::string_view text);

class JsonObject {
public:
    JsonObject& String(std::string_view name, std::string_view text);
    JsonObject& Integer(std::string_view name, long long value);
    JsonObject& Bool(std::string_view name, bool value);
    // A number with a fixed count of decimals, as printf's "%.Nf" gives it.
    JsonObject& Fixed(std::string_view name, double value, int decimals);
    JsonObject& Null(std::string_view name);

    // The object with its braces; Line() ends it with the newline of JSON Lines.
    std::string Text() const { return text_ + "}"; }
    std::string Line() const { return text_ + "}\n"; }

private:
    JsonObject& Member(std::string_view name, std::string_view json);

    std::string text_ = "{";
};

// An object of the command line's JSON Lines, begun with "schema" and "event" so that a script can pick
// the lines it wants by their first members.
JsonObject JsonEvent(std::string_view event);

}  // namespace qr5820
