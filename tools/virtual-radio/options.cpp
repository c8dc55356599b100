/*
 * Parses the command line with CLI11 into RadioOptions. Flags and paths go straight into the
 * options, while the entry baud, the three 16-byte text records and the fault names are first
 * collected in RawOptions and then checked and converted by Convert. Help and parse errors are
 * printed by the library and reported as ParseOutcome values; conversion errors are written to err
 * after the program name.
 */
#include "virtual-radio/options.h"

#include "virtual-radio/bench_control.h"
#include "virtual-radio/line_speeds.h"
#include "virtual-radio/transcript_events.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <optional>
#include <ostream>
#include <vector>

namespace qr5820::virtual_radio {
namespace {

constexpr const char* kProgramName = "qr5820-virtual-radio";
constexpr const char* kDefaultModel = "PZV7731A";
constexpr const char* kDefaultBootVersion = "B1.00.00";
constexpr const char* kDefaultFirmwareInfo = "V0.99.00";
constexpr const char* kNoFirmware = "none";
constexpr std::uint8_t kModelPad = 0xFF;
constexpr std::uint8_t kBootVersionPad = 0xFF;
constexpr std::uint8_t kFirmwareInfoPad = 0x00;
constexpr std::uint8_t kNoFirmwarePad = 0xFF;  // a radio without firmware answers 16 x 0xFF
// Upper bound, in milliseconds, of the range check on --loopback-delay.
constexpr unsigned kLongestLoopbackDelayMs = 10000;

// The text, then `pad` up to 16 bytes; nothing when the text does not fit.
std::optional<Record16> PaddedRecord(const std::string& text, std::uint8_t pad) {
    // Example: "PZV7731A" becomes those 8 bytes followed by 8 pad bytes; a 17-character text gives
    // no record.
    if (text.size() > Record16{}.size()) return std::nullopt;
    Record16 record;
    record.fill(pad);
    // Only the text's bytes are copied, with no terminator; the bytes after them keep the pad
    // value from fill.
    std::copy(text.begin(), text.end(), record.begin());
    return record;
}

struct RawOptions {
    // These defaults are shown in the help through capture_default_str, and 38400 still has to
    // pass IsKnownBaud in Convert.
    unsigned entryBaud = 38400;
    std::string model = kDefaultModel;
    std::string bootVersion = kDefaultBootVersion;
    std::string firmwareInfo = kDefaultFirmwareInfo;
    std::vector<std::string> faults;
};

// Turns the parsed texts into records and faults; false with a message on the first bad value.
bool Convert(const RawOptions& raw, RadioOptions& options, std::string& error) {
    // The baud must be one of the rates in the termios table, so 38400 passes and 12345 is
    // refused.
    if (!IsKnownBaud(raw.entryBaud)) {
        error = "--entry-baud: " + std::to_string(raw.entryBaud) + " is not a baud rate of the radio's line";
        return false;
    }
    options.entryBaud = raw.entryBaud;

    const auto model = PaddedRecord(raw.model, kModelPad);
    const auto boot = PaddedRecord(raw.bootVersion, kBootVersionPad);
    // "none" is not stored as text: it yields an empty text padded to 16 bytes of 0xFF, while any
    // other text is padded with 0x00.
    const auto info = raw.firmwareInfo == kNoFirmware ? PaddedRecord("", kNoFirmwarePad)
                                                       : PaddedRecord(raw.firmwareInfo, kFirmwareInfoPad);
    if (!model || !boot || !info) {
        // Only the first failing option is named, checked in the order model, boot version,
        // firmware information.
        error = std::string(!model ? "--model" : !boot ? "--boot-version" : "--fw-info") +
                ": at most 16 characters";
        return false;
    }
    options.modelRecord = *model;
    options.bootVersion = *boot;
    options.firmwareInfo = *info;

    // The first unknown or malformed fault stops conversion, but the faults before it have already
    // been added to options.faults.
    for (const std::string& fault : raw.faults) {
        std::string faultError;
        if (!options.faults.Add(fault, faultError)) {
            error = "--fault " + fault + ": " + faultError;
            return false;
        }
    }
    return true;
}

}  // namespace

ParseOutcome ParseOptions(int argc, const char* const* argv, RadioOptions& options, std::ostream& out,
                          std::ostream& err) {
    CLI::App app{"Emulates the QR-5820 radio's flash loader on a pseudo-terminal. Prints the terminal's device "
                 "path on the first line of standard output, then serves loader sessions until SIGTERM or SIGINT. "
                 "SIGUSR1 makes the device vanish, as an unplugged adapter: the terminal is gone at once, then the "
                 "radio stops. "
                 "With --loopback it is a loopback plug instead, for testing a cable and adapter.",
                 kProgramName};
    // The faults and the transcript are explained here in full: the installed program has no other guide.
    app.footer("Faults (--fault NAME[=ARG], repeatable; --fault-file takes the same, one a line):\n" + FaultsHelp() +
               "\nBench commands (--control FIFO, one a line, e.g. echo leave > FIFO):\n" + BenchControl::Help() +
               "\nTranscript (--transcript FILE):\n" + TranscriptHelp());

    RawOptions raw;
    app.add_option("--entry-baud,--answer-speed", raw.entryBaud,
                   "Baud rate at which the loader answers the entry command")
        ->capture_default_str()
        ->type_name("BAUD");
    app.add_option("--model", raw.model, "Identity bytes 0..15, padded with 0xFF")->capture_default_str();
    app.add_option("--boot-version", raw.bootVersion, "Answer to the boot version command, padded with 0xFF")
        ->capture_default_str();
    app.add_option("--fw-info", raw.firmwareInfo,
                   "Firmware information: type letter and version, padded with 0x00; 'none' for 16 x 0xFF")
        ->capture_default_str();
    // Flags and plain paths go directly into options; texts that need checking go into raw.
    app.add_flag("--realtime", options.realtime, "Spend 11/baud seconds per byte and a sector's time per erase");
    app.add_option("--dump", options.dumpPath, "Write the 1 MiB flash here after each session and at exit")
        ->type_name("FILE");
    app.add_option("--flash-in", options.flashInPath, "Start from this raw flash image (the rest erased)")
        ->type_name("FILE");
    app.add_option("--transcript", options.transcriptPath, "Write one line per exchange here")
        ->type_name("FILE");
    app.add_flag("--once", options.once,
                 "Exit after the first session that began (in loopback mode: when the port has been closed once)");
    // allow_extra_args(false) makes each --fault take one value, so several faults need the option
    // repeated.
    CLI::Option* fault = app.add_option("--fault", raw.faults, "Misbehave as named (repeatable)")
                             ->allow_extra_args(false)
                             ->type_name("NAME[=ARG]");
    CLI::Option* faultFile =
        app.add_option("--fault-file", options.faultFilePath,
                       "Read more faults (NAME[=ARG], one a line) from FILE at the start of each session; "
                       "a missing file adds none")
            ->type_name("FILE");
    BenchOptions& bench = options.bench;
    app.add_option("--link", bench.linkPath,
                   "Make a symlink PATH to the device at start (as udev makes /dev/serial/by-path links) and "
                   "remove it at exit")
        ->type_name("PATH");
    CLI::Option* control =
        app.add_option("--control", bench.controlPath,
                       "Take bench commands (arrive, leave, pull; below) from this FIFO, made when missing")
            ->type_name("FIFO");
    // needs(control) refuses --absent unless --control is also given, since 'arrive' comes only
    // through the FIFO.
    app.add_flag("--absent", bench.absent, "Start with the radio away (its loader silent) until 'arrive'")
        ->needs(control);
    LoopbackOptions& loopback = options.loopback;
    // Loopback mode excludes the loader-only options, and each loopback option below needs this
    // flag in turn.
    CLI::Option* loopbackMode =
        app.add_flag("--loopback", loopback.enabled,
                     "Echo every byte back, as TXD and RXD bridged would, at the other end's line settings; "
                     "no loader answers")
            ->excludes(fault)
            ->excludes(faultFile)
            ->excludes(control);
    app.add_option("--loopback-delay", loopback.delayMs,
                   "Hold each burst of bytes this long before it goes back, as a USB adapter's latency timer does")
        ->needs(loopbackMode)
        ->check(CLI::Range(0u, kLongestLoopbackDelayMs))
        ->type_name("MS");
    app.add_option("--loopback-damage", loopback.damageRate,
                   "Chance (0 to 1) that a byte comes back with one bit changed")
        ->needs(loopbackMode)
        ->check(CLI::Range(0.0, 1.0))
        ->type_name("RATE");
    app.add_flag("--loopback-twice", loopback.twice,
                 "Send every burst back twice, as when an adapter's own echo or a device left on the line answers too")
        ->needs(loopbackMode);
    // No range check: any value is accepted and Damage compares it with the sampled baud.
    app.add_option("--loopback-damage-above", loopback.damageAboveBaud,
                   "Damage bytes only while the other end runs faster than BAUD")
        ->needs(loopbackMode)
        ->type_name("BAUD");

    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& help) {
        // app.exit prints the help to out; its returned status is dropped, and kHelpShown lets
        // main exit with success.
        app.exit(help, out, err);
        return ParseOutcome::kHelpShown;
    } catch (const CLI::ParseError& failure) {
        // The library prints the error; kError makes main exit with the usage status.
        app.exit(failure, out, err);
        return ParseOutcome::kError;
    }

    std::string error;
    // Conversion runs only after a successful parse, so options may already hold parsed flags and
    // paths when it fails.
    if (!Convert(raw, options, error)) {
        err << kProgramName << ": " << error << "\n";
        return ParseOutcome::kError;
    }
    return ParseOutcome::kRun;
}

}  // namespace qr5820::virtual_radio
