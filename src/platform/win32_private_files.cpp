/*
 * Places and makes the program's own data files under the user's local application data folder,
 * converting each UTF-8 path to UTF-16 for the system calls. MakePrivateFolders makes the missing
 * folders of a path from the root down, and MakePrivateFile then makes the file if it is absent.
 * Each failure is put in `cause` as the path followed by the system's message.
 */
#include "platform/private_files.h"
#include "platform/win32_text.h"

#include <windows.h>

namespace qr5820 {
namespace {

// Without a system message the error number stands in, and trailing line breaks and full stops are
// cut.
std::string SystemCause(const std::string& path, DWORD error) {
    wchar_t* text = nullptr;
    const DWORD length = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                            FORMAT_MESSAGE_IGNORE_INSERTS,
                                        nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::string words = length ? WideToUtf8(std::wstring(text, length)) : "error " + std::to_string(error);
    LocalFree(text);
    while (!words.empty() && (words.back() == '\n' || words.back() == '\r' || words.back() == '.')) words.pop_back();
    return path + ": " + words;
}

bool IsFolder(const std::wstring& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// Where the folders one may make begin: after "C:" or after "\\server\share".
size_t FirstMadeSeparator(const std::string& folder) {
    // For \\srv\share\a the scan starts at the separator after the share (11), so the share itself
    // is never made; a bare \\srv\share gives npos and nothing is made.
    if (folder.size() < 2 || !IsSeparator(folder[0]) || !IsSeparator(folder[1])) return 0;
    const size_t share = folder.find_first_of("\\/", 2);
    return share == std::string::npos ? std::string::npos : folder.find_first_of("\\/", share + 1);
}

}  // namespace

std::string UserDataFile(const std::string& name) {
    const DWORD length = GetEnvironmentVariableW(L"LOCALAPPDATA", nullptr, 0);
    if (length == 0) return "";
    std::wstring folder(length, L'\0');
    folder.resize(GetEnvironmentVariableW(L"LOCALAPPDATA", folder.data(), length));
    return folder.empty() ? "" : WideToUtf8(folder) + "\\qr5820\\" + name;
}

// A new folder inherits the permissions of the one it is made in: under %LOCALAPPDATA%, its owner's only.
bool MakePrivateFolders(const std::string& folder, std::string& cause) {
    // For C:\a\b the prefixes tried are "C:" (skipped), "C:\a" and "C:\a\b"; the last is taken
    // when no separator is left, and it ends the loop.
    for (size_t end = FirstMadeSeparator(folder); end != std::string::npos;) {
        end = folder.find_first_of("\\/", end + 1);
        const std::string prefix = folder.substr(0, end);
        if (prefix.empty() || prefix.back() == ':' || IsSeparator(prefix.back())) continue;
        const std::wstring wide = Utf8ToWide(prefix);
        if (IsFolder(wide)) continue;
        // A folder made by someone else between the check and the create still counts as made.
        if (!CreateDirectoryW(wide.c_str(), nullptr) && !(GetLastError() == ERROR_ALREADY_EXISTS && IsFolder(wide))) {
            cause = SystemCause(prefix, GetLastError());
            return false;
        }
    }
    return true;
}

bool MakePrivateFile(const std::string& path, std::string& cause) {
    const HANDLE file = CreateFileW(Utf8ToWide(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        if (error == ERROR_FILE_EXISTS) return true;
        cause = SystemCause(path, error);
        return false;
    }
    CloseHandle(file);
    return true;
}

// A file in the root gives the lone separator, not an empty string.
std::string ParentFolder(const std::string& path) {
    const auto separator = path.find_last_of("\\/");
    if (separator == std::string::npos) return "";
    return separator == 0 ? path.substr(0, 1) : path.substr(0, separator);
}

}  // namespace qr5820
