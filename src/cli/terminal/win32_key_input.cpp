/*
 * Reads console input records one at a time for Win32KeyInput and keeps only key presses that
 * carry an ASCII character. The console mode is never changed, so the destructor has nothing to
 * restore.
 */
#include "cli/terminal/key_input.h"

#include <io.h>
#include <windows.h>

namespace qr5820 {
namespace {

class Win32KeyInput final : public KeyInput {
public:
    explicit Win32KeyInput(HANDLE console) : console_(console) {}

    int Next(int ms) override {
        // A timeout or failed wait reports no key.
        if (WaitForSingleObject(console_, static_cast<DWORD>(ms)) != WAIT_OBJECT_0) return 0;
        INPUT_RECORD record{};
        DWORD read = 0;
        // Mouse, focus and key-up events wake the wait too; only a key pressed is a key.
        if (!ReadConsoleInputW(console_, &record, 1, &read) || read == 0) return 0;
        if (record.EventType != KEY_EVENT || !record.Event.KeyEvent.bKeyDown) return 0;
        const wchar_t key = record.Event.KeyEvent.uChar.UnicodeChar;
        // Keys with no character, such as arrows, have UnicodeChar 0, and non-ASCII characters are
        // dropped, so every result fits in one byte.
        return key > 0 && key < 0x80 ? static_cast<int>(key) : 0;
    }

private:
    HANDLE console_;
};

}  // namespace

std::unique_ptr<KeyInput> KeyInput::Open(std::FILE* in) {
    const HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(in)));
    DWORD mode = 0;
    // GetConsoleMode succeeds only on a console handle, which is the test for a terminal here.
    if (!GetConsoleMode(handle, &mode)) return nullptr;
    return std::make_unique<Win32KeyInput>(handle);
}

}  // namespace qr5820
