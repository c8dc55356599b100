#include "cli/write/session_front_end.h"

#include "cli/terminal/input_wait.h"

#include <cctype>

namespace qr5820 {
namespace {

constexpr int kInterruptPollMs = 100;

bool MeansOk(const std::string& typed) {
    std::string answer;
    for (char c : typed) {
        if (c == '\n' || c == '\r') break;
        answer.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    }
    return answer == "ok" || answer == "o" || answer == "y" || answer == "yes";
}

}  // namespace

SessionFrontEnd::SessionFrontEnd(std::string port, QuestionPolicy policy, WriteEvents& events,
                                 QuestionTerminal terminal, std::function<bool()> interrupted,
                                 std::function<int(int)> blocksDone)
    : port_(std::move(port)),
      policy_(policy),
      events_(events),
      terminal_(terminal),
      interrupted_(std::move(interrupted)),
      blocksDone_(std::move(blocksDone)) {}

BoxAnswer SessionFrontEnd::ShowMessageBox(const std::string& text, const std::string& title, BoxIcon icon,
                                          BoxButtons buttons) {
    events_.Box(port_, title, text, icon);
    return buttons == BoxButtons::OkCancel ? Ask(title, text) : BoxAnswer::Ok;
}

BoxAnswer SessionFrontEnd::Ask(const std::string& title, const std::string& text) {
    if (interrupted_()) {
        events_.Answer(port_, BoxAnswer::Cancel, "Cancel (interrupted)");
        return BoxAnswer::Cancel;
    }
    switch (policy_) {
        case QuestionPolicy::AnswerOk:
            events_.Answer(port_, BoxAnswer::Ok, "OK (--yes)");
            return BoxAnswer::Ok;
        case QuestionPolicy::AnswerCancel:
            events_.Answer(port_, BoxAnswer::Cancel, "Cancel (no terminal to ask; --yes answers OK)");
            return BoxAnswer::Cancel;
        case QuestionPolicy::Ask:
            break;
    }
    std::FILE* prompt = terminal_.prompt;
    if (terminal_.showQuestion) std::fprintf(prompt, "\n%s\n%s\n", title.c_str(), text.c_str());
    std::fprintf(prompt, "OK or Cancel? [ok/cancel] ");
    std::fflush(prompt);
    std::string line;
    if (!ReadAnswerLine(line)) {
        std::fputc('\n', prompt);
        events_.Answer(port_, BoxAnswer::Cancel, "Cancel (interrupted)");
        return BoxAnswer::Cancel;
    }
    const BoxAnswer answer = MeansOk(line) ? BoxAnswer::Ok : BoxAnswer::Cancel;
    events_.Answer(port_, answer, answer == BoxAnswer::Ok ? "OK" : "Cancel");
    return answer;
}

bool SessionFrontEnd::ReadAnswerLine(std::string& line) {
    while (!interrupted_()) {
        if (!InputReady(terminal_.in, kInterruptPollMs)) continue;  // nothing typed yet
        char buffer[64];
        // End of input answers Cancel like any other word.
        if (std::fgets(buffer, sizeof buffer, terminal_.in)) line = buffer;
        return true;
    }
    return false;
}

}  // namespace qr5820
