#pragma once
// Which PostgreSQL server holds the shared history, and how to name it where a person can see it: a
// connection string is libpq's own (keyword=value or a postgresql:// URI), and its password never shows.

#include <string>

namespace qr5820 {

struct ServerChoice {
    std::string conninfo;  // empty: no server, the history stays on this machine
    std::string from;      // "--history-server", "QR5820_HISTORY_SERVER" or "FILE:LINE"
};

// $XDG_CONFIG_HOME/qr5820/history.conf, by default ~/.config/qr5820/history.conf.
std::string HistoryConfigPath();

// The first that names a server: the option's value, the QR5820_HISTORY_SERVER environment variable, a
// line `server = CONNINFO` of the config file. A missing file is no error; an unreadable one, or a line it
// does not know, is (named by file and line, never quoting a value).
bool ChooseHistoryServer(const std::string& option, ServerChoice& choice, std::string& error);
// The same with the environment's value (null: unset) and the file given.
bool ChooseHistoryServerFrom(const std::string& option, const char* environment, const std::string& configPath,
                             ServerChoice& choice, std::string& error);

// The connection string as libpq reads it, keyword=value, each secret (password, sslpassword) as ********;
// "(unreadable connection string)" when libpq cannot read it.
std::string MaskedConninfo(const std::string& conninfo);

// `text` with every password that the connection string or PGPASSWORD holds replaced by ********: for the
// messages of libpq and the server, which may quote a connection string they could not read.
std::string ScrubPassword(std::string text, const std::string& conninfo);

}  // namespace qr5820
