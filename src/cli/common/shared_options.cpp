#include "cli/common/shared_options.h"

#include "cli/common/port_arguments.h"
#include "protocol/loader_link.h"
#include "protocol/protocol_constants.h"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace qr5820 {

std::string CheckRegularFile(const std::string& path) {
    struct stat st {};
    if (stat(path.c_str(), &st) != 0)
        return (errno == ENOENT || errno == ENOTDIR ? "no such file: "
                : errno == EACCES                   ? "permission denied: "
                                                    : std::string(std::strerror(errno)) + ": ") +
               path;
    if (!S_ISREG(st.st_mode)) return path + " is not a regular file";
    if (access(path.c_str(), R_OK) != 0) return "permission denied: " + path;
    return {};
}

std::string CheckEntrySpeed(const std::string& text) {
    LoaderLink probe;
    try {
        if (probe.SetFirstTrialBaud(static_cast<uint32_t>(std::stoul(text)))) return {};
    } catch (const std::exception&) {
    }
    std::string speeds;
    for (uint32_t baud : kTrialBauds) speeds += (speeds.empty() ? "" : ", ") + std::to_string(baud);
    return "the entry speed is one of the trial speeds " + speeds;
}

std::string CheckNotEmpty(const std::string& text) { return text.empty() ? "a file name is needed" : std::string(); }

CLI::Option* AddPortOption(CLI::App& command, std::vector<std::string>& ports, const std::string& help,
                           PortTable& table) {
    return command.add_option("--port", ports, help)
        ->required()
        ->allow_extra_args(false)  // one path per --port: a stray word is an error, not a second radio
        ->check(CLI::Validator([&table](const std::string& port) { return CheckPortArgument(table, port); }, "PORT"));
}

CLI::Option* AddFileOption(CLI::App& command, std::string& file, const std::string& help) {
    return command.add_option("--file", file, help)->check(CLI::Validator(CheckRegularFile, "FILE"));
}

CLI::Option* AddEntrySpeedOption(CLI::App& command, uint32_t& entrySpeed) {
    return command
        .add_option("--entry-speed", entrySpeed,
                    "Trial speed to look for the loader at first (9600, 19200, 4800, 2400, 1200, 38400 or 57600)")
        ->check(CLI::Validator(CheckEntrySpeed, "BAUD"));
}

}  // namespace qr5820
