#include "platform/program_location.h"

#include <filesystem>

namespace qr5820 {

std::string InstalledDocumentPath(const std::string& name) {
    namespace fs = std::filesystem;
    constexpr const char* kPackageFolder = "/usr/share/doc/qr5820-updater";
    std::error_code ec;
    // PREFIX/bin/qr5820 keeps its documents in PREFIX/share/doc, wherever PREFIX is (/usr, /usr/local, an
    // unpacked package).
    const fs::path program = fs::read_symlink("/proc/self/exe", ec);
    const fs::path folder = program.parent_path().parent_path() / "share" / "doc" / "qr5820-updater";
    const bool installed = !ec && fs::is_directory(folder, ec);
    return ((installed ? folder.lexically_normal() : fs::path(kPackageFolder)) / name).string();
}

}  // namespace qr5820
