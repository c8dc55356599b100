/*
 * Converts between the history command's time texts and UTC milliseconds. TimeBound parses
 * relative and calendar bounds, and it resolves calendar days through the local time zone with
 * LocalMidnightMs. LocalTimeText, UtcTimeText and DurationText format stored times and lengths for
 * the table and the exports.
 */
#include "cli/history/history_times.h"

#include <cctype>
#include <cstdio>
#include <ctime>

namespace qr5820 {
namespace {

constexpr int64_t kHourMs = 3600 * 1000;
constexpr int64_t kDayMs = 24 * kHourMs;

// The UTC milliseconds of a local midnight; the time zone's rules (summer time included) come from mktime.
int64_t LocalMidnightMs(int year, int month, int day) {
    // A tm_isdst of -1 lets mktime decide whether summer time applies on that day. mktime also
    // normalises out-of-range days, which TimeBound relies on for day 0 and for the last day plus
    // one.
    std::tm local{};
    local.tm_year = year - 1900;
    local.tm_mon = month - 1;
    local.tm_mday = day;
    local.tm_isdst = -1;
    return static_cast<int64_t>(std::mktime(&local)) * 1000;
}

std::tm LocalOf(int64_t utcMs) {
    const std::time_t seconds = static_cast<std::time_t>(utcMs / 1000);
    // localtime returns a shared buffer, so it is copied out at once.
    return *std::localtime(&seconds);  // `history` reads on one thread
}

bool AllDigits(const std::string& text) {
    if (text.empty()) return false;
    for (char c : text)
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    return true;
}

}  // namespace

std::optional<int64_t> TimeBound(const std::string& text, int64_t nowMs, bool until) {
    // The relative form allows at most six digits before 'd' or 'h'. At now, "7d" gives now - 7 *
    // 86400000 and "12h" gives now - 43200000; the until flag does not change these.
    if (text.size() >= 2 && (text.back() == 'd' || text.back() == 'h') && AllDigits(text.substr(0, text.size() - 1)) &&
        text.size() <= 7) {
        const int64_t count = std::stoll(text.substr(0, text.size() - 1));
        return nowMs - count * (text.back() == 'd' ? kDayMs : kHourMs);
    }
    int year = 0, month = 0, day = 0;
    if (text == "today" || text == "yesterday") {
        const std::tm now = LocalOf(nowMs);
        year = now.tm_year + 1900;
        month = now.tm_mon + 1;
        day = now.tm_mday - (text == "yesterday" ? 1 : 0);  // mktime carries day 0 back into the month before
    } else {
        char tail = 0;
        // sscanf must fill exactly three fields and leave no trailing character, while the length
        // of 10 and dashes at positions 4 and 7 reject unpadded or shorter numbers.
        if (text.size() != 10 || std::sscanf(text.c_str(), "%4d-%2d-%2d%c", &year, &month, &day, &tail) != 3 ||
            text[4] != '-' || text[7] != '-' || month < 1 || month > 12 || day < 1 || day > 31 || year < 1970)
            return std::nullopt;
    }
    // For --until a day ends at the next midnight, so day 31 plus one normalises to the first of
    // the next month.
    return LocalMidnightMs(year, month, day + (until ? 1 : 0));
}

std::string LocalTimeText(int64_t utcMs) {
    const std::tm local = LocalOf(utcMs);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    return text;
}

std::string UtcTimeText(int64_t utcMs) {
    const std::time_t seconds = static_cast<std::time_t>(utcMs / 1000);
    const std::tm utc = *std::gmtime(&seconds);
    char text[40];
    const size_t length = std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &utc);
    // strftime has no milliseconds, so they are appended at its end: 123 ms gives ".123Z".
    std::snprintf(text + length, sizeof text - length, ".%03dZ", static_cast<int>(utcMs % 1000));
    return text;
}

std::string DurationText(double seconds) {
    char text[32];
    // Under a minute keeps one decimal; longer times use whole seconds, rounded. For example, 94.4
    // gives "1m34s" and 7500 gives "2h05m".
    const long long whole = static_cast<long long>(seconds + 0.5);
    if (seconds < 60) std::snprintf(text, sizeof text, "%.1fs", seconds);
    else if (whole < 3600) std::snprintf(text, sizeof text, "%lldm%02llds", whole / 60, whole % 60);
    else std::snprintf(text, sizeof text, "%lldh%02lldm", whole / 3600, whole % 3600 / 60);
    return text;
}

}  // namespace qr5820
