// Each Write from the main window leaves its record in the history file that QR5820_HISTORY names, as
// `qr5820 history` reads it back; a history that cannot be used changes nothing of the Write but one line on
// the error output.

#include "desktop_fixture.h"

#include "support/temp_files.h"
#include "update/image_state.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QPushButton>

#include <chrono>
#include <thread>
#include <vector>

#ifdef QR5820_WITH_HISTORY_SERVER
#include "support/postgres_server.h"
#endif

namespace qr5820::test {
namespace {

// Gives each test a fresh history file through QR5820_HISTORY, set in SetUp before any dialog
// exists, so Records sees only that test's own Write.
class DesktopHistory : public DesktopFixture {
protected:
    void SetUp() override {
        DesktopFixture::SetUp();
        historyPath = TempPath("history.sqlite");
        qputenv("QR5820_HISTORY", QByteArray::fromStdString(historyPath));
    }
    // Unset before the base TearDown, so no later test inherits this path.
    void TearDown() override {
        qunsetenv("QR5820_HISTORY");
        DesktopFixture::TearDown();
    }

    // The records as `qr5820 history --json` shows them, newest first.
    std::vector<QJsonObject> Records() const {
        // Runs the command-line program on the same file, so each check reads the record as that
        // reader parses it.
        QProcess cli;
        cli.start(QStringLiteral(QR5820_CLI), {"history", "--json", "--history", QString::fromStdString(historyPath)});
        // Waits up to 60 s; a timeout or a non-zero exit fails the test with the program's error
        // output, but any lines already printed are still returned.
        EXPECT_TRUE(cli.waitForFinished(60000));
        EXPECT_EQ(cli.exitCode(), 0) << cli.readAllStandardError().toStdString();
        std::vector<QJsonObject> records;
        // One JSON object per line; empty lines, such as the one after the final newline, are
        // skipped.
        for (const QByteArray& line : cli.readAllStandardOutput().split('\n'))
            if (!line.isEmpty()) records.push_back(QJsonDocument::fromJson(line).object());
        return records;
    }

    QString BlockPlace(int number) const {
        // Builds text in the form of the record's step, e.g. 6 with 40 main blocks gives "block 6
        // of 40".
        return QStringLiteral("block %1 of %2").arg(number).arg(dialog->State().mainBlocks.size());
    }

    std::string historyPath;
};

TEST_F(DesktopHistory, AWriteLeavesOneCompletedRecordOfTheDesktop) {
    StartRadio();
    Start();
    Find<QPushButton>("writeButton")->click();
    // The last box is the closing message, so the records are read only after the Write has ended.
    ASSERT_FALSE(answerer.boxes.empty());
    ASSERT_EQ(answerer.boxes.back().text, "Writing completed.");
    const int blocks = static_cast<int>(dialog->State().mainBlocks.size());
    const QString written = QString::fromStdString(VersionText(dialog->State().mainVersion));
    const QString device = QString::fromStdString(radio->devicePath());

    const std::vector<QJsonObject> records = Records();
    ASSERT_EQ(records.size(), 1u);
    const QJsonObject& r = records[0];
    EXPECT_EQ(r["kind"].toString(), "write");
    EXPECT_EQ(r["outcome"].toString(), "completed");
    EXPECT_EQ(r["front_end"].toString(), "desktop");
    EXPECT_EQ(r["program"].toString(), "qr5820-updater");
    EXPECT_FALSE(r["operator"].toString().isEmpty()) << "the login name by default";
    // "1" because StartRadio left the radio as the only entry in the port table.
    EXPECT_EQ(r["port"].toString(), "1");
    EXPECT_EQ(r["device"].toString(), device);
    // Before: what the radio said; after: the image's version once its checksum was verified.
    EXPECT_FALSE(r["firmware_version"].toString().isEmpty());
    EXPECT_FALSE(r["model"].toString().isEmpty());
    EXPECT_EQ(r["written_firmware_version"].toString(), written);
    EXPECT_EQ(r["image_version"].toString(), written);
    EXPECT_EQ(r["image_source"].toString(), "embedded");
    // 64 hex digits, the length of a SHA-256 digest.
    EXPECT_EQ(r["image_sha256"].toString().size(), 64);
    // 9600 is the entry baud that StartRadio passes to the virtual radio.
    EXPECT_EQ(r["loader_baud"].toInt(), 9600);
    EXPECT_GT(r["transfer_baud"].toInt(), 0);
    // A completed Write sent every block and reached the last one, so both counts equal the
    // image's block count.
    EXPECT_EQ(r["blocks_sent"].toInt(), blocks);
    EXPECT_EQ(r["last_block"].toInt(), blocks);
    EXPECT_TRUE(r["flash_touched"].toBool());
    EXPECT_EQ(r["message"].toString(), "Writing completed.");
    // The Write ran in this test process, so the record names its pid.
    EXPECT_EQ(r["owner_pid"].toInteger(), QCoreApplication::applicationPid());
}

// One way a Write ends: the radio's fault options, the answers given to the boxes in order, and
// the outcome the record must show.
struct EndCase {
    const char* name;
    std::vector<std::string> radioOptions;
    std::deque<QMessageBox::StandardButton> answers;
    const char* outcome;
    int failedBlock;  // the step as a block place; 0: none checked
};

class DesktopHistoryEnd : public DesktopHistory, public ::testing::WithParamInterface<EndCase> {};

TEST_P(DesktopHistoryEnd, TheRecordSaysHowTheWriteEnded) {
    const EndCase& c = GetParam();
    StartRadio(c.radioOptions);
    Start();
    answerer.answers = c.answers;
    Find<QPushButton>("writeButton")->click();
    ASSERT_FALSE(answerer.boxes.empty());

    const std::vector<QJsonObject> records = Records();
    ASSERT_EQ(records.size(), 1u);
    const QJsonObject& r = records[0];
    EXPECT_EQ(r["outcome"].toString(), c.outcome);
    EXPECT_EQ(r["front_end"].toString(), "desktop");
    EXPECT_FALSE(r["ended"].toString().isEmpty());
    // For BlockNak (failedBlock 6), step must read "block 6 of N" and last_block must be 5, one
    // below the failing block.
    if (c.failedBlock > 0) {
        EXPECT_EQ(r["step"].toString(), BlockPlace(c.failedBlock));
        EXPECT_EQ(r["last_block"].toInt(), c.failedBlock - 1);
    }
    if (!c.answers.empty()) {
        // The question answered Cancel, as it was shown (without the blanks around it); the flash was never touched.
        EXPECT_EQ(r["cancel_question"].toString(), answerer.boxes.front().text.trimmed());
        EXPECT_FALSE(r["flash_touched"].toBool());
    } else if (std::string(c.outcome) == "refused") {
        EXPECT_EQ(r["refusal_reason"].toString(), answerer.boxes.back().text.trimmed());
    } else {
        EXPECT_EQ(r["message"].toString(), answerer.boxes.back().text.trimmed());
    }
}

// Each case is named by its name field, e.g.
// Ends/DesktopHistoryEnd.TheRecordSaysHowTheWriteEnded/WrongModel.
INSTANTIATE_TEST_SUITE_P(
    Ends, DesktopHistoryEnd,
    ::testing::Values(EndCase{"BlockNak", {"--fault", "block-nak=6"}, {}, "failed", 6},
                      EndCase{"CanceledAtTheVersionQuestion", {}, {QMessageBox::Cancel}, "canceled", 0},
                      EndCase{"WrongModel", {"--fault", "wrong-model"}, {}, "refused", 0}),
    [](const ::testing::TestParamInfo<EndCase>& info) { return std::string(info.param.name); });

struct UnusableCase {
    const char* name;
    bool folder;          // a folder in the file's place; otherwise a file of another program
};

class DesktopHistoryUnusable : public DesktopHistory, public ::testing::WithParamInterface<UnusableCase> {};

TEST_P(DesktopHistoryUnusable, TheWriteGoesOnAndOneLineNamesTheFile) {
    // Plain text stands for another program's file at the history path; afterwards its bytes must
    // be unchanged.
    const QByteArray otherProgramsText = "name,frequency\nrepeater,145.600\n";
    if (GetParam().folder) {
        // Makes the history path name a folder instead of a file.
        ASSERT_TRUE(QDir().mkpath(QString::fromStdString(historyPath)));
    } else {
        QFile other(QString::fromStdString(historyPath));
        ASSERT_TRUE(other.open(QIODevice::WriteOnly));
        other.write(otherProgramsText);
    }
    StartRadio();
    Start();
    ::testing::internal::CaptureStderr();
    Find<QPushButton>("writeButton")->click();
    const std::string errors = ::testing::internal::GetCapturedStderr();

    // The Write's own boxes and no other: the version question, then the closing message.
    ASSERT_EQ(answerer.boxes.size(), 2u);
    EXPECT_EQ(answerer.boxes[0].buttons, QMessageBox::Ok | QMessageBox::Cancel);
    EXPECT_EQ(answerer.boxes[1].text, "Writing completed.");
    EXPECT_EQ(answerer.boxes[1].icon, QMessageBox::Information);
    // The offscreen platform's own remarks about the boxes' windows aside.
    QStringList lines = QString::fromStdString(errors).split('\n', Qt::SkipEmptyParts);
    lines.removeIf([](const QString& line) { return line.startsWith("This plugin does not support"); });
    // Exactly one line is left, and it must carry the program prefix, the file's path and the
    // closing words about the Write going on.
    ASSERT_EQ(lines.size(), 1) << errors;
    EXPECT_TRUE(lines[0].startsWith("qr5820-updater: ")) << errors;
    EXPECT_TRUE(lines[0].contains(QString::fromStdString(historyPath))) << errors;
    EXPECT_TRUE(lines[0].endsWith("the Write goes on without a record")) << errors;
    // Only the file case has content to compare; the folder case has none.
    if (!GetParam().folder) {
        QFile other(QString::fromStdString(historyPath));
        ASSERT_TRUE(other.open(QIODevice::ReadOnly));
        EXPECT_EQ(other.readAll(), otherProgramsText) << "another program's file was changed";
    }
}

INSTANTIATE_TEST_SUITE_P(Files, DesktopHistoryUnusable,
                         ::testing::Values(UnusableCase{"FolderInItsPlace", true},
                                           UnusableCase{"FileOfAnotherProgram", false}),
                         [](const ::testing::TestParamInfo<UnusableCase>& info) { return std::string(info.param.name); });

#ifdef QR5820_WITH_HISTORY_SERVER
// A bench that shares its history: the Write's record reaches the server that QR5820_HISTORY_SERVER names.
TEST_F(DesktopHistory, AWriteReachesTheBenchesServer) {
    // A scratch PostgreSQL server; the test stops with the server's reason if it cannot start.
    PostgresServer server;
    ASSERT_TRUE(server.ok()) << server.problem();
    qputenv("QR5820_HISTORY_SERVER", QByteArray::fromStdString(server.Conninfo()));
    StartRadio();
    Start();
    Find<QPushButton>("writeButton")->click();
    // Unset right after the click, so no later test sends records to this server.
    qunsetenv("QR5820_HISTORY_SERVER");
    ASSERT_EQ(answerer.boxes.back().text, "Writing completed.");

    // The sender works on its own thread: wait for the record's last state there.
    const std::vector<std::vector<std::string>> wanted{{"completed", "desktop", "Writing completed."}};
    std::vector<std::vector<std::string>> rows;
    // Polls every 50 ms for up to 60 s until the attempts table holds exactly the one wanted row;
    // the final check shows the last rows read if it never does.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < deadline) {
        // Cleared each round so that one query's rows never add to the last one's.
        rows.clear();
        if (server.Admin("SELECT outcome, front_end, message FROM attempts", &rows) && rows == wanted) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_EQ(rows, wanted);
}
#endif

}  // namespace
}  // namespace qr5820::test
