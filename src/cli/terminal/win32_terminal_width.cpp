/*
 * Measures the visible window of the console screen buffer rather than the buffer itself, which
 * can be wider and much taller; a handle that is no console gives 0.
 */
#include "cli/terminal/terminal_width.h"

#include <io.h>
#include <windows.h>

namespace qr5820 {

int TerminalColumns(std::FILE* out) {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    const HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(out)));
    if (!GetConsoleScreenBufferInfo(handle, &info)) return 0;
    // Both window bounds are inclusive: Left 0 and Right 79 give 80 columns.
    return info.srWindow.Right - info.srWindow.Left + 1;
}

int TerminalRows(std::FILE* out) {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    const HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(out)));
    if (!GetConsoleScreenBufferInfo(handle, &info)) return 0;
    return info.srWindow.Bottom - info.srWindow.Top + 1;
}

}  // namespace qr5820
