#pragma once
// Single keys typed at the terminal, as they are pressed, for a live view that takes a key per action (the
// station's table arms and disarms a slot by its key). The terminal is put back as it was when the object
// goes; Ctrl-C stays an interrupt. posix_key_input.cpp and win32_key_input.cpp implement it.

#include <cstdio>
#include <memory>

namespace qr5820 {

class KeyInput {
public:
    // Null when `in` is no terminal.
    static std::unique_ptr<KeyInput> Open(std::FILE* in);
    virtual ~KeyInput() = default;
    // The next key, waiting up to ms milliseconds; 0 when none was pressed.
    virtual int Next(int ms) = 0;
};

}  // namespace qr5820
