/*
 * Gives the POSIX side of the program's private storage. It finds the per-user data path from
 * XDG_DATA_HOME or the home folder, and creates folders and files with owner-only modes.
 * MakePrivateFolders walks the path one component at a time through MakeOneFolder. MakePrivateFile
 * creates with O_EXCL, so an existing file is never touched. Each failure leaves the system's
 * error text in the caller's cause string.
 */
#include "platform/private_files.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qr5820 {
namespace {

constexpr mode_t kOwnerOnlyFolder = 0700;
constexpr mode_t kOwnerOnlyFile = 0600;

std::string SystemCause(const std::string& path) { return path + ": " + std::strerror(errno); }

// HOME wins when it is set and non-empty; otherwise the password entry of the effective user is
// asked, and an empty string means neither named a home.
std::string HomeFolder() {
    if (const char* home = std::getenv("HOME"); home && *home) return home;
    passwd entry{};
    passwd* found = nullptr;
    char buffer[4096];
    if (getpwuid_r(geteuid(), &entry, buffer, sizeof buffer, &found) == 0 && found && found->pw_dir) return found->pw_dir;
    return "";
}

bool IsFolder(const std::string& path) {
    struct stat facts{};
    return stat(path.c_str(), &facts) == 0 && S_ISDIR(facts.st_mode);
}

// mkdir's mode passes through the umask; chmod afterwards does not. An existing folder is looked at first: a
// read-only or unwritable parent answers mkdir with its own error even where the folder exists.
bool MakeOneFolder(const std::string& folder, std::string& cause) {
    if (IsFolder(folder)) return true;
    if (mkdir(folder.c_str(), kOwnerOnlyFolder) == 0) {
        if (chmod(folder.c_str(), kOwnerOnlyFolder) == 0) return true;
        cause = SystemCause(folder);
        return false;
    }
    if (errno == EEXIST && IsFolder(folder)) return true;  // made by another process just now
    // Something that is not a folder holds the name, so the reported cause becomes "not a
    // directory" rather than "file exists".
    if (errno == EEXIST) errno = ENOTDIR;
    cause = SystemCause(folder);
    return false;
}

}  // namespace

std::string UserDataFile(const std::string& name) {
    // The XDG rules ignore a relative XDG_DATA_HOME.
    const char* data = std::getenv("XDG_DATA_HOME");
    if (data && data[0] == '/') return std::string(data) + "/qr5820/" + name;
    const std::string home = HomeFolder();
    return home.empty() ? "" : home + "/.local/share/qr5820/" + name;
}

bool MakePrivateFolders(const std::string& folder, std::string& cause) {
    // For /a/b/c the prefixes are /a, then /a/b, then /a/b/c once find returns npos. Starting at 1
    // skips the root, and a doubled slash gives a prefix ending in '/', which is skipped.
    for (size_t end = folder.find('/', 1); ; end = folder.find('/', end + 1)) {
        const std::string prefix = folder.substr(0, end);
        if (!prefix.empty() && prefix.back() != '/' && !MakeOneFolder(prefix, cause)) return false;
        if (end == std::string::npos) return true;
    }
}

bool MakePrivateFile(const std::string& path, std::string& cause) {
    // O_EXCL makes the existence check and the creation one step; fchmod below then restores any
    // mode bits the umask removed.
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, kOwnerOnlyFile);
    if (fd < 0) {
        if (errno == EEXIST && !IsFolder(path)) return true;
        if (errno == EEXIST) errno = EISDIR;
        cause = SystemCause(path);
        return false;
    }
    const bool made = fchmod(fd, kOwnerOnlyFile) == 0;
    if (!made) cause = SystemCause(path);
    close(fd);
    return made;
}

std::string ParentFolder(const std::string& path) {
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos) return "";
    return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace qr5820
