#include "history/server/server_settings.h"

#include <libpq-fe.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <pwd.h>
#include <regex>
#include <string_view>
#include <unistd.h>
#include <vector>

namespace qr5820 {
namespace {

constexpr const char* kEnvironmentName = "QR5820_HISTORY_SERVER";
constexpr const char* kServerKey = "server";
constexpr std::string_view kMask = "********";

std::string Trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos) return "";
    return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

using ParsedOptions = std::unique_ptr<PQconninfoOption, decltype(&PQconninfoFree)>;

ParsedOptions Parse(const std::string& conninfo) {
    char* message = nullptr;
    ParsedOptions options(PQconninfoParse(conninfo.c_str(), &message), &PQconninfoFree);
    PQfreemem(message);
    return options;
}

// libpq marks the options it never shows with the display character '*'.
bool IsSecret(const PQconninfoOption& option) { return option.dispchar && option.dispchar[0] == '*'; }

std::string Quoted(const std::string& value) {
    if (!value.empty() && value.find_first_of(" \t\n'\\") == std::string::npos) return value;
    std::string out = "'";
    for (char c : value) {
        if (c == '\'' || c == '\\') out += '\\';
        out += c;
    }
    return out + "'";
}

// The secrets as written in the text, also where libpq could not read it (its message may quote it whole).
std::vector<std::string> Secrets(const std::string& conninfo) {
    std::vector<std::string> secrets;
    if (ParsedOptions options = Parse(conninfo)) {
        for (const PQconninfoOption* o = options.get(); o->keyword; ++o) {
            if (IsSecret(*o) && o->val && *o->val) secrets.emplace_back(o->val);
        }
    }
    static const std::regex kWritten[] = {
        std::regex(R"(password\s*=\s*'((?:[^'\\]|\\.)*)')"),  // keyword='quoted value'
        std::regex(R"(password\s*=\s*([^\s'&]+))"),           // keyword=value, URI ?password=value
        std::regex(R"(://[^:/@?]*:([^@/?]*)@)"),              // postgresql://user:password@host
    };
    for (const std::regex& pattern : kWritten) {
        for (std::sregex_iterator it(conninfo.begin(), conninfo.end(), pattern), end; it != end; ++it) {
            if ((*it)[1].length() > 0) secrets.push_back((*it)[1].str());
        }
    }
    if (const char* fromEnvironment = std::getenv("PGPASSWORD"); fromEnvironment && *fromEnvironment) {
        secrets.emplace_back(fromEnvironment);
    }
    return secrets;
}

std::string HomeFolder() {
    if (const char* home = std::getenv("HOME"); home && *home) return home;
    const passwd* user = getpwuid(getuid());
    return user && user->pw_dir ? user->pw_dir : "";
}

}  // namespace

std::string HistoryConfigPath() {
    if (const char* config = std::getenv("XDG_CONFIG_HOME"); config && config[0] == '/') {
        return std::string(config) + "/qr5820/history.conf";
    }
    return HomeFolder() + "/.config/qr5820/history.conf";
}

bool ChooseHistoryServer(const std::string& option, ServerChoice& choice, std::string& error) {
    return ChooseHistoryServerFrom(option, std::getenv(kEnvironmentName), HistoryConfigPath(), choice, error);
}

bool ChooseHistoryServerFrom(const std::string& option, const char* environment, const std::string& configPath,
                             ServerChoice& choice, std::string& error) {
    choice = {};
    if (!option.empty()) {
        choice = {option, "--history-server"};
        return true;
    }
    if (environment && *environment) {
        choice = {environment, kEnvironmentName};
        return true;
    }
    std::ifstream file(configPath);
    if (!file) {
        if (access(configPath.c_str(), F_OK) != 0) return true;
        error = configPath + ": cannot be read";
        return false;
    }
    int number = 0;
    for (std::string line; std::getline(file, line);) {
        ++number;
        line = Trimmed(line);
        if (line.empty() || line[0] == '#') continue;
        const auto equals = line.find('=');
        const std::string where = configPath + ":" + std::to_string(number);
        if (equals == std::string::npos) {
            error = where + ": expected \"server = CONNINFO\"";
            return false;
        }
        const std::string key = Trimmed(line.substr(0, equals));
        if (key != kServerKey) {
            error = where + ": unknown setting \"" + key + "\" (the one known is \"server\")";
            return false;
        }
        choice = {Trimmed(line.substr(equals + 1)), where};
    }
    return true;
}

std::string MaskedConninfo(const std::string& conninfo) {
    ParsedOptions options = Parse(conninfo);
    if (!options) return "(unreadable connection string)";
    std::string text;
    for (const PQconninfoOption* o = options.get(); o->keyword; ++o) {
        if (!o->val || !*o->val) continue;
        if (!text.empty()) text += ' ';
        text += std::string(o->keyword) + "=" + (IsSecret(*o) ? std::string(kMask) : Quoted(o->val));
    }
    return text;
}

std::string ScrubPassword(std::string text, const std::string& conninfo) {
    for (const std::string& secret : Secrets(conninfo)) {
        for (auto at = text.find(secret); at != std::string::npos; at = text.find(secret, at + kMask.size())) {
            text.replace(at, secret.size(), kMask);
        }
    }
    return text;
}

}  // namespace qr5820
