/*
 * Builds the path of a document in the folder of the running program, and falls back to the bare
 * name when that folder cannot be found.
 */
#include "platform/program_location.h"

#include <windows.h>

#include <string>

namespace qr5820 {

// The installer and the portable zip put the texts beside the programs.
std::string InstalledDocumentPath(const std::string& name) {
    std::wstring path(MAX_PATH, L'\0');
    DWORD length = 0;
    // A result that fills the whole buffer means the path was cut, so the buffer doubles and the
    // call repeats.
    while ((length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()))) == path.size())
        path.resize(path.size() * 2);
    if (length == 0) return name;
    path.resize(length);
    const size_t slash = path.find_last_of(L'\\');
    // Keeps the folder without its trailing backslash.
    path.resize(slash == std::wstring::npos ? 0 : slash);
    const int bytes = WideCharToMultiByte(CP_UTF8, 0, path.data(), static_cast<int>(path.size()), nullptr, 0,
                                          nullptr, nullptr);
    std::string folder(static_cast<size_t>(bytes), '\0');
    WideCharToMultiByte(CP_UTF8, 0, path.data(), static_cast<int>(path.size()), folder.data(), bytes, nullptr,
                        nullptr);
    return folder.empty() ? name : folder + "\\" + name;
}

}  // namespace qr5820
