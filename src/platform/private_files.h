#pragma once
// Files only their owner may read: the folder of the program's own data and the files in it, made with
// owner-only permissions whatever the umask (POSIX: 0700 and 0600; Windows: the per-user profile's own
// permissions, which the folder's files inherit). One file per system implements it.

#include <string>

namespace qr5820 {

// A file in the program's folder for this user's data: $XDG_DATA_HOME/qr5820/NAME (or
// ~/.local/share/qr5820/NAME) on Linux, %LOCALAPPDATA%\qr5820\NAME on Windows. Empty when the system names no
// home.
std::string UserDataFile(const std::string& name);

// Makes the folder and any missing parent, each new one owner-only; folders that exist are left as they are.
// False with `cause` (the system's words) when one cannot be made.
bool MakePrivateFolders(const std::string& folder, std::string& cause);

// Creates the file empty and owner-only when it does not exist; an existing file is left untouched, a folder
// in its place is an error.
bool MakePrivateFile(const std::string& path, std::string& cause);

// The folder part of a path ("" for a bare name).
std::string ParentFolder(const std::string& path);

}  // namespace qr5820
