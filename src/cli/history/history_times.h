#pragma once
// Times as `qr5820 history` reads and shows them: the bounds people type, local times for people, UTC for
// scripts, durations.

#include <cstdint>
#include <optional>
#include <string>

namespace qr5820 {

// A --since or --until text as UTC milliseconds: "YYYY-MM-DD" (a local day), "today", "yesterday", "Nd" or
// "Nh" (that long before now). A day given to --until (`until`) counts whole: the bound is the next
// midnight. Nothing when the text is none of these.
std::optional<int64_t> TimeBound(const std::string& text, int64_t nowMs, bool until);

std::string LocalTimeText(int64_t utcMs);  // "2026-12-13 16:04:05" in the local time zone
std::string UtcTimeText(int64_t utcMs);    // "2026-12-13T15:04:05.123Z"
std::string DurationText(double seconds);  // "8.4s", "1m34s", "2h05m"

}  // namespace qr5820
