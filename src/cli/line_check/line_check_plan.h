#pragma once
// What `qr5820 line-check` sends: the line speeds it tries and the bytes of its test patterns.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace qr5820 {

// One line speed to check, and what a write uses it for.
struct CheckSpeed {
    uint32_t baud = 0;
    bool trial = false;  // a trial speed of the loader search
    int speedCode = 0;   // the transfer speed code (1..7), 0 for none
};

// Every trial speed and every transfer speed, each once, slowest first.
std::vector<CheckSpeed> LineCheckSpeeds();

// What a write uses the speed for: "trial", "code 5 High", "trial, code 1".
std::string SpeedUseText(const CheckSpeed& speed);

// The size of a block frame, the longest thing a write sends.
size_t FrameBytes();

// `count` bytes of the test pattern, from position `offset` of its endless cycle. The cycle holds every byte
// value except those of the loader's entry command, so that no stream of patterns, however cut or joined,
// holds the command or any piece of it: a loader on the line never takes the check for its entry.
std::vector<uint8_t> TestPattern(size_t offset, size_t count);

}  // namespace qr5820
