/*
 * Prompts for OK or Cancel, waits for input in short slices and checks the interrupt flag between
 * them, then reads one line and matches it against a few words that mean OK.
 */
#include "cli/terminal/typed_answer.h"

#include "cli/terminal/input_wait.h"

#include <cctype>
#include <string>

namespace qr5820 {
namespace {

// Bounds how late an interrupt is noticed while nobody types: about a tenth of a second.
constexpr int kInterruptPollMs = 100;

bool MeansOk(const std::string& typed) {
    std::string answer;
    for (char c : typed) {
        // Stops at the line end so that "yes\n" and "yes\r\n" both compare as "yes".
        if (c == '\n' || c == '\r') break;
        answer.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    }
    return answer == "ok" || answer == "o" || answer == "y" || answer == "yes";
}

}  // namespace

std::optional<bool> AskOkOrCancel(std::FILE* in, std::FILE* prompt, const std::function<bool()>& interrupted) {
    std::fprintf(prompt, "OK or Cancel? [ok/cancel] ");
    std::fflush(prompt);
    while (!interrupted()) {
        if (!InputReady(in, kInterruptPollMs)) continue;  // nothing typed yet
        char buffer[64];
        // End of input answers Cancel like any other word.
        return std::fgets(buffer, sizeof buffer, in) && MeansOk(buffer);
    }
    // Ends the prompt's line so that later output starts on a line of its own.
    std::fputc('\n', prompt);
    return std::nullopt;
}

}  // namespace qr5820
