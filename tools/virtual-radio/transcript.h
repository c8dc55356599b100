#pragma once

#include "virtual-radio/transcript_events.h"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

namespace qr5820::virtual_radio {

// The protocol transcript: one line "<ms> <event> <details> -> <answer>" per exchange, flushed at once so that
// a reader sees each line as soon as the radio has answered. Without a file, lines are dropped.
class Transcript {
public:
    Transcript();  // the transcript's clock starts here

    bool Open(const std::string& path, std::string& error);

    // Milliseconds since the transcript was created.
    std::int64_t Now() const;

    void Log(std::int64_t ms, Event event, std::string_view details, std::string_view answer);

private:
    std::chrono::steady_clock::time_point start_;
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file_;
};

// "0x" and `digits` upper-case hex digits: HexText(0x8000, 8) is "0x00008000".
std::string HexText(std::uint32_t value, int digits);

}  // namespace qr5820::virtual_radio
