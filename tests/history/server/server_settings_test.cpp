// Where the server's connection string comes from, and that its password shows nowhere.

#include "history/server/server_connection.h"
#include "history/server/server_settings.h"
#include "support/temp_files.h"

#include <gtest/gtest.h>

#include <fstream>

namespace qr5820::test {
namespace {

struct ChoiceCase {
    const char* name;
    const char* option;
    const char* environment;  // null: unset
    const char* file;         // null: no file
    const char* conninfo;     // chosen
    const char* from;         // "FILE" stands for the file's path; an error when it starts with "error:"
};

const ChoiceCase kChoices[] = {
    {"option first", "host=a", "host=b", "server = host=c", "host=a", "--history-server"},
    {"then the environment", "", "host=b", "server = host=c", "host=b", "QR5820_HISTORY_SERVER"},
    {"then the file", "", nullptr, "# the shop's server\n\nserver = host=c dbname=h\n", "host=c dbname=h", "FILE:3"},
    {"an empty variable is unset", "", "", "server=host=c", "host=c", "FILE:1"},
    {"none at all", "", nullptr, nullptr, "", ""},
    {"a file without a server", "", nullptr, "# nothing yet\n", "", ""},
    {"a line it does not know", "", nullptr, "sever = host=c password=Typo-5ecret\n", "",
     "error:FILE:1: unknown setting \"sever\" (the one known is \"server\")"},
    {"a line without a value", "", nullptr, "server\n", "", "error:FILE:1: expected \"server = CONNINFO\""},
};

TEST(ServerSettingsTest, ChoosesTheFirstThatNamesAServer) {
    for (const ChoiceCase& c : kChoices) {
        SCOPED_TRACE(c.name);
        const std::string path = TempPath("history.conf");
        if (c.file) std::ofstream(path) << c.file;
        ServerChoice choice;
        std::string error;
        const bool ok = ChooseHistoryServerFrom(c.option, c.environment, path, choice, error);
        std::string from = c.from;
        if (const auto at = from.find("FILE"); at != std::string::npos) from.replace(at, 4, path);
        if (from.rfind("error:", 0) == 0) {
            EXPECT_FALSE(ok);
            EXPECT_EQ(error, from.substr(6));
        } else {
            EXPECT_TRUE(ok) << error;
            EXPECT_EQ(choice.conninfo, c.conninfo);
            EXPECT_EQ(choice.from, from);
        }
    }
}

struct MaskCase {
    const char* name;
    const char* conninfo;
    const char* masked;
};

const MaskCase kMasks[] = {
    {"keywords", "host=db.shop dbname=history user=bench password=S3cret",
     "user=bench password=******** dbname=history host=db.shop"},
    {"quoted password", "host=db password='it\\'s s3cret'", "password=******** host=db"},
    {"uri", "postgresql://bench:S3cret@db.shop:5433/history?sslmode=require",
     "user=bench password=******** dbname=history host=db.shop port=5433 sslmode=require"},
    {"no password", "host=/run/postgresql dbname=history", "dbname=history host=/run/postgresql"},
    {"key password", "host=db sslkey=/k sslpassword=K3y-pass", "host=db sslkey=/k sslpassword=********"},
    {"unreadable", "host=db password=S3cret 'open", "(unreadable connection string)"},
};

TEST(ServerSettingsTest, AConnectionStringIsShownWithoutItsPassword) {
    for (const MaskCase& c : kMasks) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(MaskedConninfo(c.conninfo), c.masked);
    }
}

// libpq may quote a connection string it cannot read, password and all: the message never shows it.
TEST(ServerSettingsTest, AnUnreadableConnectionStringIsNamedWithoutItsPassword) {
    const char* const unreadable[] = {
        "host=db password=Pw-0ne 'open",
        "host=db password='Pw-0ne",
        "postgresql://bench:Pw-0ne@[::1/history",
        "postgresql://bench@db/history?password=Pw-0ne&x=%zz",
        "host=db passwd=Pw-0ne",
    };
    for (const char* conninfo : unreadable) {
        SCOPED_TRACE(conninfo);
        ServerConnection connection(conninfo);
        ServerProblem problem;
        ASSERT_FALSE(connection.Open(problem));
        EXPECT_EQ(problem.error, ServerError::BadSetting);
        const std::string text = ServerProblemText(problem, connection.where());
        EXPECT_NE(text.find("the connection string cannot be read"), std::string::npos) << text;
        EXPECT_EQ(text.find("Pw-0ne"), std::string::npos) << text;
    }
}

}  // namespace
}  // namespace qr5820::test
