/*
 * Writes the session transcript: one line per event, stamped with milliseconds since the
 * Transcript was made and flushed at once.
 */
#include "virtual-radio/transcript.h"

namespace qr5820::virtual_radio {

Transcript::Transcript() : start_(std::chrono::steady_clock::now()), file_(nullptr, &std::fclose) {}

bool Transcript::Open(const std::string& path, std::string& error) {
    file_.reset(std::fopen(path.c_str(), "w"));
    if (!file_) {
        error = "cannot write the transcript " + path;
        return false;
    }
    return true;
}

std::int64_t Transcript::Now() const {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start_).count();
}

// Without an open file nothing is written. Log(120, event, "3 bytes at 9600 8N1", "none") writes
// "120", the event's name, the details, then "-> none".
void Transcript::Log(std::int64_t ms, Event event, std::string_view details, std::string_view answer) {
    if (!file_) return;
    std::string line = std::to_string(ms) + " " + std::string(EventName(event));
    if (!details.empty()) line += " " + std::string(details);
    line += " -> " + std::string(answer) + "\n";
    std::fputs(line.c_str(), file_.get());
    std::fflush(file_.get());
}

// Zero-pads to `digits` capital hex digits after 0x: HexText(5, 4) gives "0x0005".
std::string HexText(std::uint32_t value, int digits) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%0*X", digits, static_cast<unsigned>(value));
    return text;
}

}  // namespace qr5820::virtual_radio
