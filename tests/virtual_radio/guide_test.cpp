// The installed program's only guides are its help and its manual page (the package carries no other): both
// must explain every fault the parser accepts and every event the transcript writes, and say the same.
#include "virtual-radio/faults.h"
#include "virtual-radio/options.h"
#include "virtual-radio/transcript_events.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace qr5820::virtual_radio {
namespace {

// Takes every value from 0 to kTimeout, so it relies on the events being numbered from 0 without
// gaps with kTimeout last; an event numbered above kTimeout would not be checked in either guide.
std::set<std::string> EventNames() {
    std::set<std::string> names;
    for (int event = 0; event <= static_cast<int>(Event::kTimeout); ++event) {
        names.emplace(EventName(static_cast<Event>(event)));
    }
    return names;
}

// Runs the real parser with --help and returns what it printed to standard output; a parse that
// does not end in kHelpShown fails the calling test.
std::string HelpText() {
    const char* argv[] = {"qr5820-virtual-radio", "--help"};
    RadioOptions options;
    std::ostringstream out;
    std::ostringstream err;
    EXPECT_EQ(ParseOptions(2, argv, options, out, err), ParseOutcome::kHelpShown);
    return out.str();
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// Font changes dropped, "\-" as "-".
std::string Unescaped(const std::string& text) {
    std::string plain;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // For a font change such as \fB, skipping two here and one more at the loop's ++i drops
        // the font letter, so "\fBname\fR" becomes "name".
        if (text.compare(i, 2, "\\f") == 0) {
            i += 2;  // and the font letter
        } else if (text.compare(i, 2, "\\-") == 0) {
            plain += '-';
            ++i;
        } else {
            plain += text[i];
        }
    }
    return plain;
}

// A line of the page as a reader sees it. The arguments of a font request are words or "quoted words";
// the two-font requests (.BI, .RB, ...) join them without blanks, .B and .I with one.
std::string TextOf(const std::string& line) {
    if (line.empty() || line[0] != '.') return Unescaped(line);
    const std::size_t macroEnd = line.find(' ');
    // The request name ends at the first blank: ".BI" puts it at index 3 and ".B" at index 2, so
    // only two-letter requests join their arguments without blanks; for example .BI "block-nak=" N
    // reads as block-nak=N.
    const bool alternating = macroEnd == 3;
    std::string text;
    std::string word;
    bool quoted = false;
    bool first = true;
    auto flush = [&] {
        if (word.empty()) return;
        text += (first || alternating ? "" : " ") + word;
        word.clear();
        first = false;
    };
    // A request with no blank, such as .TP, yields an empty text. Quote marks toggle quoting and
    // are dropped, so blanks inside quotes stay in the word.
    for (std::size_t i = macroEnd + 1; macroEnd != std::string::npos && i < line.size(); ++i) {
        if (line[i] == '"') {
            quoted = !quoted;
        } else if (line[i] == ' ' && !quoted) {
            flush();
        } else {
            word += line[i];
        }
    }
    flush();
    return Unescaped(text);
}

// Each tagged paragraph (.TP) of a section of the manual page: its tag and the line after it.
std::map<std::string, std::string> TaggedParagraphs(const std::string& section) {
    // An unreadable manual gives no lines and so an empty map, which the tests then report as
    // missing entries.
    std::ifstream file(QR5820_VIRTUAL_RADIO_MANUAL);
    std::stringstream whole;
    whole << file.rdbuf();
    const std::vector<std::string> lines = Lines(whole.str());
    std::map<std::string, std::string> paragraphs;
    bool inSection = false;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // Every .SH line decides the section anew, so a paragraph counts only under a heading that
        // is exactly .SH, a blank and the section name.
        if (lines[i].rfind(".SH", 0) == 0) inSection = lines[i] == ".SH " + section;
        // A .TP needs its tag line and the line after it; only that one line is kept as the text,
        // and a repeated tag keeps the later text.
        if (!inSection || lines[i].rfind(".TP", 0) != 0 || i + 2 >= lines.size()) continue;
        paragraphs[TextOf(lines[i + 1])] = TextOf(lines[i + 2]);
    }
    return paragraphs;
}

std::string FirstWord(const std::string& text) { return text.substr(0, text.find(' ')); }

TEST(Help, ExplainsEveryFaultOnItsLine) {
    const std::vector<std::string> lines = Lines(HelpText());
    for (const FaultRow& row : FaultTable()) {
        bool found = false;
        for (const std::string& line : lines) {
            // A fault's help line starts with two blanks, its usage and a blank, and its meaning
            // must appear on that same line.
            if (line.rfind("  " + FaultUsage(row) + " ", 0) != 0) continue;
            found = true;
            EXPECT_NE(line.find(row.meaning), std::string::npos) << line;
        }
        EXPECT_TRUE(found) << FaultUsage(row);
    }
}

TEST(Help, ShowsEveryTranscriptEventWithAnExampleLine) {
    const std::vector<std::string> lines = Lines(HelpText());
    std::set<std::string> shown;
    std::set<std::string> exemplified;
    for (const std::string& line : lines) {
        if (line.find(" -> ") == std::string::npos) continue;
        // Event lines start with exactly two blanks and name the event first. Example lines start
        // with six blanks and "e.g. ", 11 characters in all, and name the event in their second
        // word.
        if (line.rfind("  ", 0) == 0 && line[2] != ' ') shown.insert(FirstWord(line.substr(2)));
        if (line.rfind("      e.g. ", 0) == 0) {
            const std::string example = line.substr(11);
            exemplified.insert(FirstWord(example.substr(example.find(' ') + 1)));
        }
    }
    const std::set<std::string> events = EventNames();
    for (const std::string& event : events) {
        EXPECT_TRUE(shown.count(event)) << event;
        EXPECT_TRUE(exemplified.count(event)) << event;
    }
}

TEST(ManualPage, ExplainsEveryFaultAsTheHelpDoes) {
    const std::map<std::string, std::string> paragraphs = TaggedParagraphs("FAULTS");
    std::set<std::string> usages;
    for (const FaultRow& row : FaultTable()) {
        usages.insert(FaultUsage(row));
        const auto found = paragraphs.find(FaultUsage(row));
        ASSERT_NE(found, paragraphs.end()) << FaultUsage(row) << " is missing";
        EXPECT_EQ(found->second, row.meaning) << FaultUsage(row);
    }
    // The reverse check: a FAULTS tag that matches no fault's usage fails.
    for (const auto& [tag, meaning] : paragraphs) EXPECT_TRUE(usages.count(tag)) << tag << " is no fault";
}

TEST(ManualPage, ShowsEveryTranscriptEventWithAnExampleLine) {
    const std::map<std::string, std::string> paragraphs = TaggedParagraphs("TRANSCRIPT");
    std::set<std::string> described;
    // Set equality checks both ways: every event is described and nothing else is.
    for (const auto& [tag, text] : paragraphs) described.insert(FirstWord(tag));
    EXPECT_EQ(described, EventNames());

    std::ifstream file(QR5820_VIRTUAL_RADIO_MANUAL);
    std::set<std::string> exemplified;
    for (std::string line; std::getline(file, line);) {
        if (line.rfind(".RB \"e.g. \"", 0) != 0) continue;
        // TextOf joins .RB arguments without blanks, so the text starts with the quoted "e.g. "
        // and substr(5) removes it; the event is again the second word.
        const std::string example = TextOf(line).substr(5);
        exemplified.insert(FirstWord(example.substr(example.find(' ') + 1)));
    }
    EXPECT_EQ(exemplified, EventNames());
}

}  // namespace
}  // namespace qr5820::virtual_radio
