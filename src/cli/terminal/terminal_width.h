#pragma once
// How many columns a terminal has now, so that a live line never wraps (a wrapped line cannot be
// redrawn in place). posix_terminal_width.cpp and win32_terminal_width.cpp implement it.

#include <cstdio>

namespace qr5820 {

// The width of the terminal behind `out` as it is at this moment; 0 when it is no terminal.
int TerminalColumns(std::FILE* out);
// Its height in lines; 0 when it is no terminal. A table redrawn in place must fit it: a line that scrolled
// away cannot be reached again.
int TerminalRows(std::FILE* out);

}  // namespace qr5820
