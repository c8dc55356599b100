/*
 * Reads the window size of the terminal behind a stream with TIOCGWINSZ; a failed ioctl, as on a
 * pipe or file, gives 0.
 */
#include "cli/terminal/terminal_width.h"

#include <sys/ioctl.h>

namespace qr5820 {

int TerminalColumns(std::FILE* out) {
    winsize size{};
    return ioctl(fileno(out), TIOCGWINSZ, &size) == 0 ? size.ws_col : 0;
}

int TerminalRows(std::FILE* out) {
    winsize size{};
    return ioctl(fileno(out), TIOCGWINSZ, &size) == 0 ? size.ws_row : 0;
}

}  // namespace qr5820
