#include "support/temp_files.h"

#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <unistd.h>

namespace qr5820::test {

namespace {

// The process's scratch folder, removed when the test process ends, so that runs leave nothing behind.
class ScratchFolder {
public:
    ScratchFolder()
        : owner_(getpid()),
          path_(std::filesystem::temp_directory_path() / ("qr5820-tests-" + std::to_string(owner_))) {
        std::filesystem::create_directories(path_);
    }
    ~ScratchFolder() {
        // A forked child that exits normally must not take its parent's files with it.
        if (getpid() != owner_) return;
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    const std::filesystem::path& Path() const { return path_; }

private:
    pid_t owner_;
    std::filesystem::path path_;
};

}  // namespace

std::string TempPath(const std::string& name) {
    static ScratchFolder folder;
    static std::atomic<int> counter{0};
    return (folder.Path() / (std::to_string(counter++) + "-" + name)).string();
}

std::vector<std::string> ReadLines(const std::string& path) {
    std::vector<std::string> lines;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

std::vector<unsigned char> ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace qr5820::test
