/*
 * Parses one station control line. FlatObjectReader walks the text once with a cursor. It accepts
 * only an object whose members are string names with string values, allows blanks between tokens,
 * and rejects anything after the closing brace. ParseControlLine then keeps "stop", or "arm" and
 * "disarm" with a non-empty slot.
 */
#include "cli/station/control_line.h"

#include <cctype>
#include <map>

namespace qr5820 {
namespace {

// A small reader of one flat object of string members: all a control line is.
class FlatObjectReader {
public:
    explicit FlatObjectReader(const std::string& text) : text_(text) {}

    bool Read(std::map<std::string, std::string>& members) {
        if (!Take('{')) return false;
        // "{}" is read as an empty object; ParseControlLine later rejects it for lacking a
        // control.
        if (Take('}')) return AtEnd();
        for (;;) {
            std::string name, value;
            if (!String(name) || !Take(':') || !String(value)) return false;
            // For a repeated name the last value wins.
            members[name] = value;
            if (Take('}')) return AtEnd();
            if (!Take(',')) return false;
        }
    }

private:
    void Blanks() {
        while (at_ < text_.size() && std::isspace(static_cast<unsigned char>(text_[at_]))) ++at_;
    }
    bool Take(char c) {
        Blanks();
        if (at_ >= text_.size() || text_[at_] != c) return false;
        ++at_;
        return true;
    }
    bool AtEnd() {
        Blanks();
        return at_ == text_.size();
    }
    bool String(std::string& out) {
        if (!Take('"')) return false;
        while (at_ < text_.size()) {
            const char c = text_[at_++];
            if (c == '"') return true;
            // Raw control characters inside a string reject the line, as in JSON.
            if (static_cast<unsigned char>(c) < 0x20) return false;
            if (c != '\\') {
                out += c;
                continue;
            }
            if (at_ >= text_.size()) return false;
            const char escaped = text_[at_++];
            switch (escaped) {
                case '"': case '\\': case '/': out += escaped; break;
                case 'n': out += '\n'; break;
                case 't': out += '\t'; break;
                case 'r': out += '\r'; break;
                default: return false;  // no slot name needs more
            }
        }
        // The text ended before the closing quote.
        return false;
    }

    // Holds a reference to the caller's string, so the reader must not outlive it;
    // ParseControlLine uses it within one statement.
    const std::string& text_;
    size_t at_ = 0;
};

}  // namespace

std::optional<ControlLine> ParseControlLine(const std::string& line) {
    std::map<std::string, std::string> members;
    if (!FlatObjectReader(line).Read(members)) return std::nullopt;
    // operator[] gives "" for a missing member, so {"control":"arm"} has an empty slot and is
    // rejected.
    ControlLine control{members["control"], members["slot"]};
    const bool forSlot = control.control == "arm" || control.control == "disarm";
    if (!(forSlot && !control.slot.empty()) && control.control != "stop") return std::nullopt;
    return control;
}

}  // namespace qr5820
