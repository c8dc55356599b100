/*
 * Builds the options that several commands share and the checks that guard their values. Each
 * check follows CLI11's validator rule: an empty string means the value is accepted, and any other
 * string is the error shown. The Add* functions attach these checks, so a bad port, file or speed
 * is rejected in the program's own words while the command line is parsed, before any command
 * runs.
 */
#include "cli/common/shared_options.h"

#include "cli/common/port_arguments.h"
#include "platform/program_location.h"
#include "protocol/loader_link.h"
#include "protocol/protocol_constants.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace qr5820 {
namespace {

// Digits only, few enough for an int.
bool IsWholeNumber(const std::string& text) {
    // Under ten characters means at most nine digits, so the largest is 999999999. That fits an
    // int, which lets the later stoi or stoul never throw. "1234567890", "", "-1" and "+5" are all
    // rejected before any conversion.
    return !text.empty() && text.size() < 10 &&
           std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c); });
}

}  // namespace

std::string CheckRegularFile(const std::string& path) {
    struct stat st {};
    // stat follows symbolic links, so a link to a regular file passes. ENOENT and ENOTDIR read as
    // "no such file", EACCES as "permission denied", and any other errno gives the system's own
    // text before the path.
    if (stat(path.c_str(), &st) != 0)
        return (errno == ENOENT || errno == ENOTDIR ? "no such file: "
                : errno == EACCES                   ? "permission denied: "
                                                    : std::string(std::strerror(errno)) + ": ") +
               path;
    if (!S_ISREG(st.st_mode)) return path + " is not a regular file";
    // stat can succeed on a file that this user cannot read, so read permission is checked on its
    // own.
    if (access(path.c_str(), R_OK) != 0) return "permission denied: " + path;
    return {};
}

std::string CheckEntrySpeed(const std::string& text) {
    LoaderLink probe;
    // IsWholeNumber runs first so that stoul never sees non-digits. The speed is accepted exactly
    // when a fresh LoaderLink takes it as its first trial baud, so this check follows whatever
    // that class allows.
    if (IsWholeNumber(text) && probe.SetFirstTrialBaud(static_cast<uint32_t>(std::stoul(text)))) return {};
    std::string speeds;
    // The refusal lists every speed of kTrialBauds, comma-separated in their table order.
    for (uint32_t baud : kTrialBauds) speeds += (speeds.empty() ? "" : ", ") + std::to_string(baud);
    return "the entry speed is one of the trial speeds " + speeds + ", not '" + text + "'";
}

std::string CheckNotEmpty(const std::string& text) { return text.empty() ? "a file name is needed" : std::string(); }

CLI::Validator WholeNumberIn(int lowest, int highest, const std::string& what) {
    return CLI::Validator(
        [=](const std::string& text) {
            // For example, WholeNumberIn(0, 15, "a speed code") given "16" answers "a speed code
            // from 0 to 15, not '16'".
            if (IsWholeNumber(text) && std::stoi(text) >= lowest && std::stoi(text) <= highest) return std::string();
            return what + " from " + std::to_string(lowest) + " to " + std::to_string(highest) + ", not '" + text + "'";
        },
        "");
}

CLI::Validator OneWordOf(const std::vector<std::string>& words) {
    return CLI::Validator(
        [words](std::string& text) {
            std::string lower = text;
            std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
            std::string listed;
            for (size_t i = 0; i < words.size(); ++i) {
                if (lower == words[i]) {
                    text = words[i];
                    return std::string();
                }
                // The list is built during the search and is used only when nothing matched. For
                // words {"a", "b", "c"} it reads "a, b or c".
                listed += (i == 0 ? "" : i + 1 == words.size() ? " or " : ", ") + words[i];
            }
            return listed + ", not '" + text + "'";
        },
        "");
}

CLI::Option* AddPortOption(CLI::App& command, std::vector<std::string>& ports, const std::string& help,
                           PortTable& table) {
    return command.add_option("--port", ports, help)
        ->type_name("DEVICE")
        ->required()
        ->allow_extra_args(false)  // one path per --port: a stray word is an error, not a second radio
        ->check(CLI::Validator([&table](const std::string& port) { return CheckPortArgument(table, port); }, ""));
}

CLI::Option* AddFileOption(CLI::App& command, std::string& file, const std::string& help) {
    // CLI11 runs the check only on a given --file, so when the option is absent `file` keeps its
    // prior value unchecked.
    return command.add_option("--file", file, help)->type_name("FILE")->check(CLI::Validator(CheckRegularFile, ""));
}

CLI::Option* AddEntrySpeedOption(CLI::App& command, uint32_t& entrySpeed) {
    return command
        .add_option("--entry-speed", entrySpeed,
                    "Trial speed to look for the loader at first (9600, 19200, 4800, 2400, 1200, 38400 or 57600)")
        ->type_name("BAUD")
        ->check(CLI::Validator(CheckEntrySpeed, ""));
}

CLI::Option* AddJsonFlag(CLI::App& command, bool& json, const std::string& help) {
    // The help sentence ends with where json-schema.md is installed.
    return command.add_flag("--json", json, help + " (described in " + InstalledDocumentPath("json-schema.md") + ")");
}

std::string UserGuidePath() { return InstalledDocumentPath("README.md"); }

}  // namespace qr5820
