/*
 * Handles message boxes for one radio's port: each box is reported to the WriteEvents first, then
 * an OK/Cancel box is answered by the interrupt flag, the QuestionPolicy or a line typed on the
 * terminal, checked in that order. Each answer is reported too, with a short text saying how it
 * was reached.
 */
#include "cli/write/session_front_end.h"

#include "cli/terminal/typed_answer.h"

namespace qr5820 {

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
    // The box is reported before any answer, so the events show what was asked and then what was
    // answered.
    events_.Box(port_, title, text, icon);
    return buttons == BoxButtons::OkCancel ? Ask(title, text) : BoxAnswer::Ok;
}

BoxAnswer SessionFrontEnd::Ask(const std::string& title, const std::string& text) {
    // An interrupt wins over --yes: a stop already asked for is never turned into an automatic OK.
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
    // The question's own text is printed only when showQuestion says the events do not reach this
    // terminal.
    if (terminal_.showQuestion) std::fprintf(prompt, "\n%s\n%s\n", title.c_str(), text.c_str());
    const std::optional<bool> ok = AskOkOrCancel(terminal_.in, prompt, interrupted_);
    // No value means the interrupt arrived while the prompt was waiting for a line.
    if (!ok) {
        events_.Answer(port_, BoxAnswer::Cancel, "Cancel (interrupted)");
        return BoxAnswer::Cancel;
    }
    const BoxAnswer answer = *ok ? BoxAnswer::Ok : BoxAnswer::Cancel;
    // A typed answer is reported as plain "OK" or "Cancel", which sets it apart from the --yes and
    // no-terminal answers.
    events_.Answer(port_, answer, answer == BoxAnswer::Ok ? "OK" : "Cancel");
    return answer;
}

}  // namespace qr5820
