#include "cli/terminal/input_wait.h"

#include <io.h>
#include <windows.h>

namespace qr5820 {

bool InputReady(std::FILE* in, int ms) {
    const HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(in)));
    switch (GetFileType(handle)) {
        case FILE_TYPE_CHAR:
            // A console wakes for any input event; the read then waits for the line, and Ctrl+C ends that
            // read with nothing, which answers Cancel.
            return WaitForSingleObject(handle, static_cast<DWORD>(ms)) == WAIT_OBJECT_0;
        case FILE_TYPE_PIPE: {
            DWORD available = 0;
            // A pipe whose writer has gone reads as the end of input.
            if (!PeekNamedPipe(handle, nullptr, 0, nullptr, &available, nullptr) || available > 0) return true;
            Sleep(static_cast<DWORD>(ms));
            return false;
        }
        default:
            return true;  // a file never blocks
    }
}

std::FILE* OpenTerminalForQuestions() { return std::fopen("CONOUT$", "w"); }

}  // namespace qr5820
