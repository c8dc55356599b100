/*
 * Answers the Write's message boxes for one radio. Each box is reported to WriteEvents, and only
 * OkCancel boxes need an answer. Ask takes that answer from an interrupt, from the question
 * policy, or from a line typed on the input stream, and reports it to WriteEvents before returning
 * it. ReadAnswerLine polls the input in 100 ms waits, so an interrupt is noticed while nobody
 * types.
 */
#include "cli/session_front_end.h"

#include "cli/input_wait.h"

#include <cctype>

namespace qr5820 {
namespace {

constexpr int kInterruptPollMs = 100;

bool MeansOk(const std::string& typed) {
    std::string answer;
    for (char c : typed) {
        // Only the first line counts, case-folded: "Yes\n" becomes "yes" and means OK. Any other
        // word, or nothing, means Cancel.
        if (c == '\n' || c == '\r') break;
        answer.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    }
    return answer == "ok" || answer == "o" || answer == "y" || answer == "yes";
}

}  // namespace

SessionFrontEnd::SessionFrontEnd(std::string port, QuestionPolicy policy, WriteEvents& events, std::FILE* in,
                                 std::FILE* prompt, std::function<bool()> interrupted)
    : port_(std::move(port)),
      policy_(policy),
      events_(events),
      in_(in),
      prompt_(prompt),
      interrupted_(std::move(interrupted)) {}

BoxAnswer SessionFrontEnd::ShowMessageBox(const std::string& text, const std::string& title, BoxIcon icon,
                                          BoxButtons buttons) {
    events_.Box(port_, title, text, icon);
    // An OK-only box asks nothing and reports no Answer.
    return buttons == BoxButtons::OkCancel ? Ask() : BoxAnswer::Ok;
}

BoxAnswer SessionFrontEnd::Ask() {
    // Checked before the policy, so once a stop is asked even --yes answers Cancel.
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
    std::fprintf(prompt_, "OK or Cancel? [ok/cancel] ");
    std::fflush(prompt_);
    std::string line;
    // False only when an interrupt came while waiting; the newline ends the prompt's open line.
    if (!ReadAnswerLine(line)) {
        std::fputc('\n', prompt_);
        events_.Answer(port_, BoxAnswer::Cancel, "Cancel (interrupted)");
        return BoxAnswer::Cancel;
    }
    const BoxAnswer answer = MeansOk(line) ? BoxAnswer::Ok : BoxAnswer::Cancel;
    events_.Answer(port_, answer, answer == BoxAnswer::Ok ? "OK" : "Cancel");
    return answer;
}

// Loops until input is ready or an interrupt is seen; a ready stream returns true even if fgets
// then reads nothing.
bool SessionFrontEnd::ReadAnswerLine(std::string& line) {
    while (!interrupted_()) {
        if (!InputReady(in_, kInterruptPollMs)) continue;  // nothing typed yet
        char buffer[64];
        // End of input answers Cancel like any other word.
        if (std::fgets(buffer, sizeof buffer, in_)) line = buffer;
        return true;
    }
    return false;
}

}  // namespace qr5820
