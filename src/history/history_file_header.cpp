#include "history/history_file_header.h"

#include "history/history_problem.h"

#include <array>
#include <cstring>
#include <memory>
#include <sqlite3.h>

namespace qr5820 {
namespace {

// The database header (sqlite.org/fileformat.html, "The Database Header"): the fields looked at here.
constexpr size_t kHeaderBytes = 100;
constexpr char kMagic[] = "SQLite format 3";  // with its closing NUL: 16 bytes
constexpr size_t kPageSizeAt = 16;
constexpr size_t kChangeCounterAt = 24;
constexpr size_t kPageCountAt = 28;
constexpr size_t kUserVersionAt = 60;
constexpr size_t kApplicationIdAt = 68;
constexpr size_t kValidForAt = 92;  // the page count holds when this equals the change counter

uint32_t BigEndian(const std::array<unsigned char, kHeaderBytes>& header, size_t at, size_t bytes = 4) {
    uint32_t value = 0;
    for (size_t i = 0; i < bytes; ++i) value = (value << 8) | header[at + i];
    return value;
}

bool Refuse(HistoryProblem& problem, HistoryError error, const std::string& cause) {
    problem.error = error;
    problem.cause = cause;
    return false;
}

// A file opened through SQLite's own file layer: the same paths (UTF-8 on Windows too) and the same lock
// bookkeeping as its database connections, but no database, so nothing is made beside it.
class RawFile {
public:
    explicit RawFile(const std::string& path) : vfs_(sqlite3_vfs_find(nullptr)) {
        storage_.reset(static_cast<sqlite3_file*>(::operator new(static_cast<size_t>(vfs_->szOsFile))));
        std::memset(storage_.get(), 0, static_cast<size_t>(vfs_->szOsFile));
        int flags = 0;
        opened_ = vfs_->xOpen(vfs_, path.c_str(), storage_.get(), SQLITE_OPEN_READONLY | SQLITE_OPEN_MAIN_DB, &flags);
    }
    ~RawFile() {
        if (storage_->pMethods) storage_->pMethods->xClose(storage_.get());
    }
    RawFile(const RawFile&) = delete;
    RawFile& operator=(const RawFile&) = delete;

    int opened() const { return opened_; }
    int Size(sqlite3_int64& size) { return storage_->pMethods->xFileSize(storage_.get(), &size); }
    int Read(void* into, int bytes) { return storage_->pMethods->xRead(storage_.get(), into, bytes, 0); }

    bool Exists(const std::string& path) const {
        int exists = 0;
        return vfs_->xAccess(vfs_, path.c_str(), SQLITE_ACCESS_EXISTS, &exists) == SQLITE_OK && exists;
    }

private:
    struct Release {
        void operator()(sqlite3_file* file) const { ::operator delete(file); }
    };
    sqlite3_vfs* vfs_;
    std::unique_ptr<sqlite3_file, Release> storage_;
    int opened_;
};

}  // namespace

bool LookAtHeader(const std::string& path, int schemaVersion, HistoryProblem& problem) {
    RawFile file(path);
    if (file.opened() != SQLITE_OK) return Refuse(problem, ErrorForSqliteCode(file.opened()), "cannot read it");
    sqlite3_int64 size = 0;
    if (file.Size(size) != SQLITE_OK) return Refuse(problem, HistoryError::CannotOpen, "cannot read it");
    if (size == 0) return true;  // new: ours to set up

    std::array<unsigned char, kHeaderBytes> header{};
    const int read = file.Read(header.data(), static_cast<int>(header.size()));
    if (read != SQLITE_OK && read != SQLITE_IOERR_SHORT_READ)
        return Refuse(problem, HistoryError::CannotOpen, "cannot read it");
    if (read == SQLITE_IOERR_SHORT_READ || std::memcmp(header.data(), kMagic, sizeof kMagic) != 0)
        return Refuse(problem, HistoryError::NotAHistory, "not an SQLite database");

    // A file in use is SQLite's to judge: a checkpoint of another process may be half-way through extending it,
    // and its newest application id and version may be in the -wal.
    if (file.Exists(path + "-wal")) return true;
    const uint32_t pageSize = BigEndian(header, kPageSizeAt, 2) == 1 ? 65536 : BigEndian(header, kPageSizeAt, 2);
    if (pageSize < 512 || size % pageSize != 0)
        return Refuse(problem, HistoryError::NotAHistory, "the file ends inside a page: it was cut short");
    const bool countHolds = BigEndian(header, kValidForAt) == BigEndian(header, kChangeCounterAt);
    if (countHolds && static_cast<sqlite3_int64>(BigEndian(header, kPageCountAt)) * pageSize > size)
        return Refuse(problem, HistoryError::NotAHistory, "the file is shorter than its header says: it was cut short");

    const int64_t applicationId = static_cast<int32_t>(BigEndian(header, kApplicationIdAt));
    const int64_t version = static_cast<int32_t>(BigEndian(header, kUserVersionAt));
    if (applicationId != 0 && applicationId != kHistoryApplicationId)
        return Refuse(problem, HistoryError::NotAHistory, "an SQLite database of another program");
    if (applicationId == kHistoryApplicationId && version > schemaVersion)
        return Refuse(problem, HistoryError::Newer, NewerSchemaCause(version, schemaVersion));
    return true;
}

}  // namespace qr5820
