// The file itself: made owner-only, brought forward from an older schema, and refused untouched when it is a
// newer program's, another program's, damaged, or held locked by another program.

#include "history_fixture.h"

#include "history/history_schema.h"
#include "support/temp_files.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <sqlite3.h>
#include <sys/stat.h>

namespace qr5820::test {
namespace {

using StoreFile = HistoryFixture;

void WriteBytes(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

std::string RandomBytes(size_t count) {
    std::mt19937 generator(5820);
    std::string bytes(count, '\0');
    for (char& byte : bytes) byte = static_cast<char>(generator());
    return bytes;
}

// A history of ours with enough records to fill several pages, closed (so checkpointed into the main file).
void MakeHistory(const std::string& path, int records) {
    HistoryProblem problem;
    auto store = HistoryStore::Open(path, problem);
    ASSERT_TRUE(store) << HistoryProblemText(problem);
    for (int i = 0; i < records; ++i) {
        HistoryRecord record = FullRecord();
        record.startedMs += i;
        ASSERT_TRUE(store->Insert(record, problem)) << HistoryProblemText(problem);
    }
}

mode_t Permissions(const std::filesystem::path& path) {
    struct stat facts{};
    EXPECT_EQ(stat(path.c_str(), &facts), 0) << path;
    return facts.st_mode & 07777;
}

struct RefusedFile {
    const char* name;
    std::function<void(const std::string& path)> make;
    HistoryError error;
    const char* words;  // part of the message a person reads
};

void PrintTo(const RefusedFile& file, std::ostream* out) { *out << file.name; }

class RefusedFiles : public HistoryFixture, public ::testing::WithParamInterface<RefusedFile> {};

// Refused, with the file named, and not one byte of it changed.
TEST_P(RefusedFiles, AreLeftAsTheyAre) {
    GetParam().make(path_);
    const auto before = ReadBytes(path_);
    HistoryProblem problem;
    EXPECT_FALSE(HistoryStore::Open(path_, problem));
    EXPECT_EQ(problem.error, GetParam().error) << HistoryProblemText(problem);
    const std::string text = HistoryProblemText(problem);
    EXPECT_NE(text.find(path_), std::string::npos) << text;
    EXPECT_NE(text.find(GetParam().words), std::string::npos) << text;
    EXPECT_EQ(ReadBytes(path_), before);
    for (const char* beside : {"-wal", "-shm", "-journal"}) EXPECT_FALSE(std::filesystem::exists(path_ + beside)) << beside;
}

INSTANTIATE_TEST_SUITE_P(History, RefusedFiles, ::testing::Values(
    RefusedFile{"NewerSchema", [](const std::string& path) {
        MakeHistory(path, 3);
        RunSql(path, "PRAGMA user_version = " + std::to_string(HistorySchemaVersion() + 1));
    }, HistoryError::Newer, "written by a newer version of qr5820"},
    RefusedFile{"GarbageBytes", [](const std::string& path) { WriteBytes(path, RandomBytes(8192)); },
                HistoryError::NotAHistory, "it was left as it is"},
    RefusedFile{"ShortTextFile", [](const std::string& path) { WriteBytes(path, "radio list\n"); },
                HistoryError::NotAHistory, "not a qr5820 history"},
    RefusedFile{"TruncatedHistory", [](const std::string& path) {
        MakeHistory(path, 40);
        std::filesystem::resize_file(path, std::filesystem::file_size(path) / 2);
    }, HistoryError::NotAHistory, "it was left as it is"},
    RefusedFile{"TruncatedInsideAPage", [](const std::string& path) {
        MakeHistory(path, 40);
        std::filesystem::resize_file(path, std::filesystem::file_size(path) - 1000);
    }, HistoryError::NotAHistory, "it was left as it is"},
    RefusedFile{"AnotherProgramsDatabase", [](const std::string& path) {
        RunSql(path, "CREATE TABLE customers (name TEXT); INSERT INTO customers VALUES ('Ann')");
    }, HistoryError::NotAHistory, "another program"}),
    [](const auto& info) { return std::string(info.param.name); });

// A newer program that has the file open keeps its newest schema in the -wal file, where only SQLite sees it.
TEST_F(StoreFile, ANewerProgramAtWorkOnTheFileIsLeftAlone) {
    MakeHistory(path_, 3);
    sqlite3* newer = nullptr;
    ASSERT_EQ(sqlite3_open(path_.c_str(), &newer), SQLITE_OK);
    const std::string migrate = "PRAGMA wal_autocheckpoint = 0; PRAGMA user_version = " +
                                std::to_string(HistorySchemaVersion() + 1);
    ASSERT_EQ(sqlite3_exec(newer, migrate.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    const auto file = ReadBytes(path_);
    const auto log = ReadBytes(path_ + "-wal");
    ASSERT_FALSE(log.empty());

    HistoryProblem problem;
    EXPECT_FALSE(HistoryStore::Open(path_, problem));
    EXPECT_EQ(problem.error, HistoryError::Newer) << HistoryProblemText(problem);
    EXPECT_EQ(ReadBytes(path_), file);
    EXPECT_EQ(ReadBytes(path_ + "-wal"), log);
    sqlite3_close(newer);
}

TEST_F(StoreFile, AnEmptyFileOrAnEmptyDatabaseBecomesAHistory) {
    const std::function<void(const std::string&)> makers[] = {
        [](const std::string& path) { WriteBytes(path, ""); },
        [](const std::string& path) { RunSql(path, "PRAGMA page_size = 1024; VACUUM"); },
    };
    for (const auto& make : makers) {
        path_ = TempPath("older.sqlite");
        make(path_);
        auto store = OpenStore();
        ASSERT_TRUE(store);
        HistoryProblem problem;
        EXPECT_TRUE(store->Insert(RunningRecord(), problem)) << HistoryProblemText(problem);
        EXPECT_EQ(AllRecords(*store).size(), 1u);
    }
}

TEST_F(StoreFile, APlaceThatCannotHoldTheFileIsNamedWithItsCause) {
    const std::string file = TempPath("a-file");
    WriteBytes(file, "x");
    const std::string folder = TempPath("a-folder");
    std::filesystem::create_directory(folder);
    const struct {
        const char* name;
        std::string path;
        HistoryError error;
    } cases[] = {
        {"a file where a folder should be", file + "/qr5820/history.sqlite", HistoryError::CannotCreate},
        {"a folder where the file should be", folder, HistoryError::CannotCreate},
    };
    for (const auto& c : cases) {
        HistoryProblem problem;
        EXPECT_FALSE(HistoryStore::Open(c.path, problem)) << c.name;
        EXPECT_EQ(problem.error, c.error) << c.name << ": " << HistoryProblemText(problem);
        EXPECT_EQ(problem.file, c.path) << c.name;
        EXPECT_FALSE(problem.cause.empty()) << c.name;
    }
}

TEST_F(StoreFile, FolderAndFilesAreTheOwnersOnlyWhateverTheUmask) {
    const mode_t saved = umask(0);
    const std::string folder = TempPath("data") + "/qr5820";
    path_ = folder + "/history.sqlite";
    auto store = OpenStore();
    umask(saved);
    ASSERT_TRUE(store);
    HistoryProblem problem;
    ASSERT_TRUE(store->Insert(RunningRecord(), problem));
    EXPECT_EQ(Permissions(std::filesystem::path(folder).parent_path()), 0700u);
    EXPECT_EQ(Permissions(folder), 0700u);
    for (const char* suffix : {"", "-wal", "-shm"}) EXPECT_EQ(Permissions(path_ + suffix), 0600u) << suffix;
}

// Another connection in a write transaction: reading works, writing waits the busy timeout and says why.
// One that keeps the file locked for itself: even opening waits and says why.
TEST_F(StoreFile, AFileLockedPastTheBusyTimeoutIsReportedAsLocked) {
    constexpr int kShortTimeoutMs = 200;
    MakeHistory(path_, 1);
    for (const bool exclusiveMode : {false, true}) {
        sqlite3* holder = nullptr;
        ASSERT_EQ(sqlite3_open(path_.c_str(), &holder), SQLITE_OK);
        const char* hold = exclusiveMode ? "PRAGMA locking_mode = EXCLUSIVE; BEGIN EXCLUSIVE; DELETE FROM attempts"
                                         : "BEGIN EXCLUSIVE; DELETE FROM attempts";
        ASSERT_EQ(sqlite3_exec(holder, hold, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(holder);

        const auto start = std::chrono::steady_clock::now();
        HistoryProblem problem;
        auto store = HistoryStore::Open(path_, problem, nullptr, kShortTimeoutMs);
        if (store) {
            EXPECT_FALSE(exclusiveMode);
            EXPECT_EQ(AllRecords(*store).size(), 1u);
            EXPECT_FALSE(store->Insert(RunningRecord(), problem));
        }
        const auto waited = std::chrono::steady_clock::now() - start;
        EXPECT_EQ(problem.error, HistoryError::Locked) << HistoryProblemText(problem);
        EXPECT_GE(waited, std::chrono::milliseconds(kShortTimeoutMs));
        EXPECT_NE(HistoryProblemText(problem).find(path_), std::string::npos);

        sqlite3_exec(holder, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(holder);
    }
}

}  // namespace
}  // namespace qr5820::test
