// The desktop program killed from outside (shutdown, a closed terminal, Ctrl+C) ends as if it had
// returned from main: with status 0, and with nothing of its own left in the temporary folder.

#include "updater_process.h"

#include <gtest/gtest.h>

#include <ostream>

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <sys/wait.h>

namespace qr5820::test {
namespace {

using namespace std::chrono_literals;

// Generous: these limits only stop a test that would otherwise hang.
constexpr auto kStartLimit = 60s;
constexpr auto kEndLimit = 30s;

struct QuitCase {
    const char* name;
    int signal;
    std::vector<std::string> words;
    // Killed while its start-up still runs (the designer-mode box is up or about to be), rather
    // than when the window waits for the user.
    bool duringStartup;
};

// ctest shows the case by its name, not as a dump of its bytes.
void PrintTo(const QuitCase& c, std::ostream* os) { *os << c.name; }

const QuitCase kQuitCases[] = {
    {"Terminate", SIGTERM, {}, false},
    {"HangUp", SIGHUP, {}, false},
    {"Interrupt", SIGINT, {}, false},
    {"TerminateDuringStartup", SIGTERM, {"set"}, true},
};

class QuitSignal : public ::testing::TestWithParam<QuitCase> {};

TEST_P(QuitSignal, EndsCleanlyAndLeavesNothingInTheTemporaryFolder) {
    const QuitCase& c = GetParam();
    QTemporaryDir temporary, runtime;
    ASSERT_TRUE(temporary.isValid() && runtime.isValid());
    // Qt keeps a runtime folder for all the user's Qt programs where no login session gives one;
    // it is not this program's to remove, so it goes elsewhere.
    UpdaterProcess updater(c.words, {{"TMPDIR", temporary.path().toStdString()},
                                     {"XDG_RUNTIME_DIR", runtime.path().toStdString()},
                                     {"QR5820_NO_SYSTEM_PORTS", "1"},
                                     {"QR5820_PORTS", ""}});
    ASSERT_TRUE(updater.Started());
    const QDir folder(temporary.path());
    const auto entries = [&folder] { return folder.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden); };
    if (c.duringStartup)
        ASSERT_TRUE(QTest::qWaitFor([&] { return !entries().isEmpty(); }, std::chrono::milliseconds(kStartLimit).count()))
            << "the program made no scratch folder";
    else
        ASSERT_TRUE(updater.Ready(kStartLimit)) << "the window never came up";

    updater.Signal(c.signal);
    const std::optional<int> status = updater.End(kEndLimit);
    ASSERT_TRUE(status.has_value()) << "the program did not end";
    EXPECT_TRUE(WIFEXITED(*status)) << "ended by signal " << (WIFSIGNALED(*status) ? WTERMSIG(*status) : 0);
    EXPECT_EQ(WIFEXITED(*status) ? WEXITSTATUS(*status) : -1, 0);
    EXPECT_TRUE(entries().isEmpty()) << "left behind: " << entries().join(", ").toStdString();
}

INSTANTIATE_TEST_SUITE_P(Signals, QuitSignal, ::testing::ValuesIn(kQuitCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace qr5820::test
