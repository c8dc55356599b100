/*
 * Builds the plain-language texts about other programs on a serial port: the holders found, and a
 * notice when the holder search could not look at every process. For a search that is not hidden,
 * each unchecked process whose command name is in the known-program table gets advice from
 * HowToStop. DEVICE, NAME and PID in that advice are filled in from the port path, its file name
 * and the process id. A hidden search gets no such list.
 */
#include "update/port_sharing.h"

#include <algorithm>
#include <filesystem>

namespace qr5820 {
namespace {

// Programs that open serial ports on their own, by the command name /proc shows (15 characters at most).
// In the advice DEVICE stands for the port's path and NAME for its name under /dev.
struct SerialPortProgram {
    // Matched by exact equality with a process's command name.
    const char* command;
    // May hold DEVICE, NAME and PID, each replaced per port and process.
    const char* howToStop;
};

// Shared by the terminal programs; only PID is filled in.
constexpr const char* kEndInItsWindow = "end it where it runs (or sudo kill PID)";

//  command         how to keep it off the port
constexpr SerialPortProgram kSerialPortPrograms[] = {
    {"ModemManager", "sudo systemctl stop ModemManager (it probes new serial adapters for modems)"},
    {"brltty",       "sudo systemctl stop brltty brltty-udev (it takes some USB serial adapters for braille "
                     "displays)"},
    {"gpsd",         "sudo gpsdctl remove DEVICE"},
    {"agetty",       "sudo systemctl stop serial-getty@NAME (a login prompt on a serial line)"},
    {"getty",        "sudo systemctl stop serial-getty@NAME (a login prompt on a serial line)"},
    {"mgetty",       "stop the mgetty line in the system's configuration"},
    {"ser2net",      "sudo systemctl stop ser2net"},
    {"pppd",         "end the dial-up connection (sudo poff)"},
    {"gammu-smsd",   "sudo systemctl stop gammu-smsd"},
    {"minicom",      kEndInItsWindow},
    {"picocom",      kEndInItsWindow},
    {"microcom",     kEndInItsWindow},
    {"tio",          kEndInItsWindow},
    {"cu",           kEndInItsWindow},
    {"screen",       kEndInItsWindow},
    {"socat",        kEndInItsWindow},
    {"gtkterm",      kEndInItsWindow},
    {"cutecom",      kEndInItsWindow},
    {"moserial",     kEndInItsWindow},
    {"putty",        kEndInItsWindow},
};

void ReplaceAll(std::string& text, const std::string& word, const std::string& by) {
    // The search resumes after the inserted text, so what was put in is never searched again; each
    // "DEVICE" becomes, say, "/dev/ttyUSB0" once.
    for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + by.size()))
        text.replace(at, word.size(), by);
}

// Examples: {"a"} gives "a", {"a","b"} gives "a and b", {"a","b","c"} gives "a, b and c", and no
// paths give an empty string.
std::string Joined(const std::vector<std::string>& paths) {
    std::string text;
    for (size_t i = 0; i < paths.size(); ++i)
        text += (i == 0 ? "" : i + 1 == paths.size() ? " and " : ", ") + paths[i];
    return text;
}

std::string KnownProgramsAdvice(const std::vector<std::string>& paths, const HolderSearch& search) {
    std::string running;
    for (const PortHolder& process : search.unchecked) {
        // One line per port where the advice names the port, one for all where it does not.
        std::vector<std::string> advice;
        for (const std::string& path : paths) {
            std::string text = HowToStop(process.command, path);
            // Empty advice means the command is not in the table, which holds for every path, so
            // the process gets no line at all.
            if (text.empty()) break;
            ReplaceAll(text, "PID", std::to_string(process.pid));
            // Advice without DEVICE or NAME comes out the same for every port and is kept once; an
            // agetty on /dev/ttyS0 and /dev/ttyS1 gets two lines.
            if (std::find(advice.begin(), advice.end(), text) == advice.end()) advice.push_back(text);
        }
        for (const std::string& text : advice)
            running += "\n  " + process.command + " (pid " + std::to_string(process.pid) + "): " + text;
    }
    if (running.empty())
        return "None of the programs known to take serial ports (ModemManager, brltty, gpsd, a serial getty and "
               "the like) runs now.";
    return "Running now and known to take serial ports:" + running;
}

// Example: "pid 4242: minicom"; the pseudo-terminal note is added only when the holder has both
// ends open.
std::string HolderText(const PortHolder& holder) {
    std::string text = "pid " + std::to_string(holder.pid) + ": " + holder.command;
    if (!holder.holdsBothEnds) return text;
    text += ", which holds both ends of this pseudo-terminal";
    // socat keeps the slave side of a PTY address open unless told to wait for another program to open it.
    if (holder.command == "socat") text += "; give socat this end's PTY address with the option wait-slave";
    return text;
}

}  // namespace

std::string InUseText(const std::vector<PortHolder>& holders) {
    std::string text = "in use by another program";
    // With no holders found the bare phrase is returned, without parentheses.
    if (holders.empty()) return text;
    text += " (";
    for (size_t i = 0; i < holders.size(); ++i) text += (i ? "; " : "") + HolderText(holders[i]);
    return text + ")";
}

// The first row whose command equals the name wins. NAME becomes the path's last component, so
// /dev/ttyS0 gives serial-getty@ttyS0.
std::string HowToStop(const std::string& command, const std::string& path) {
    for (const SerialPortProgram& program : kSerialPortPrograms) {
        if (command != program.command) continue;
        std::string advice = program.howToStop;
        ReplaceAll(advice, "DEVICE", path);
        ReplaceAll(advice, "NAME", std::filesystem::path(path).filename().string());
        return advice;
    }
    return {};
}

std::string UncheckedHoldersText(const std::vector<std::string>& paths, const HolderSearch& search) {
    // Empty when the search reached every process, so no notice is shown.
    if (search.Complete()) return {};
    const std::string ports = Joined(paths);
    // A hidden search cannot see other users' processes at all; otherwise the number of unchecked
    // processes is given, in singular or plural wording.
    std::string text =
        search.hidden
            ? "This system hides other users' processes from you, so a program of theirs that has " + ports +
                  " open cannot be seen."
            : "The open files of " +
                  (search.unchecked.size() == 1 ? std::string("1 process of another user")
                                                : std::to_string(search.unchecked.size()) +
                                                      " processes of other users") +
                  " could not be checked (only root may see them), so a program that has " + ports +
                  " open may have been missed.";
    text += " A program sharing the line takes bytes of the radio's answers and sends its own; a write broken "
            "off by it leaves the radio without working firmware.\n";
    if (!search.hidden) text += KnownProgramsAdvice(paths, search) + "\n";
    return text + "`sudo qr5820 ports` names every program that has a port open. Go on only when no other "
                  "program uses " + ports + ".";
}

}  // namespace qr5820
