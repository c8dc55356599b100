/*
 * Builds flat JSON objects as text. Each member appends its quoted name and an already-encoded
 * value to text_, which stays open until Text or Line adds the closing brace. JsonEvent begins
 * each object with schema and event, so those two lead every line.
 */
#include "cli/common/json_object.h"

#include <cstdio>

namespace qr5820 {

std::string JsonString(std::string_view text) {
    std::string out = "\"";
    for (unsigned char c : text) {
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default:
                if (c < 0x20) {
                    char escaped[8];
                    std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
                    out += escaped;
                } else {
                    out += static_cast<char>(c);
                }
        }
    }
    return out + "\"";
}

JsonObject& JsonObject::Member(std::string_view name, std::string_view json) {
    // text_ starts as "{", so a size of 1 means no member yet; every later member is preceded by a
    // comma. Names are not checked for duplicates, so a name given twice is written twice.
    if (text_.size() > 1) text_ += ',';
    text_ += JsonString(name);
    text_ += ':';
    text_ += json;
    return *this;
}

JsonObject& JsonObject::String(std::string_view name, std::string_view text) { return Member(name, JsonString(text)); }

JsonObject& JsonObject::Integer(std::string_view name, long long value) { return Member(name, std::to_string(value)); }

JsonObject& JsonObject::Bool(std::string_view name, bool value) { return Member(name, value ? "true" : "false"); }

JsonObject& JsonObject::Fixed(std::string_view name, double value, int decimals) {
    // Sized by a first count, so that no value is ever cut.
    std::string text(std::snprintf(nullptr, 0, "%.*f", decimals, value), '\0');
    // The first snprintf, given a null buffer, returned the length needed: 3.14159 with 2 decimals
    // needs 4 ("3.14"). The size + 1 lets the terminating null land on the string's own
    // terminator.
    std::snprintf(text.data(), text.size() + 1, "%.*f", decimals, value);
    return Member(name, text);
}

JsonObject& JsonObject::Null(std::string_view name) { return Member(name, "null"); }

JsonObject JsonEvent(std::string_view event) {
    JsonObject object;
    // The calls are chained because each member method returns the object itself.
    object.Integer("schema", kJsonSchemaVersion).String("event", event);
    return object;
}

}  // namespace qr5820
