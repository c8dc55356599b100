#pragma once
// The Write operation's front end for one radio of `qr5820 write`: boxes, answers and progress go to the
// WriteEvents under the radio's port; questions are asked on the terminal, answered by --yes, or
// answered Cancel when there is nobody to ask or an interrupt arrives.

#include "cli/write/write_events.h"
#include "update/front_end.h"

#include <cstdio>
#include <functional>
#include <string>

namespace qr5820 {

enum class QuestionPolicy {
    Ask,          // ask on the terminal
    AnswerOk,     // --yes
    AnswerCancel  // nobody to ask: never assume OK
};

// Where a question reaches the person: answers are typed on `in`; the prompt goes to `prompt`, a terminal,
// and so does the question's own text when the events go elsewhere (a file, a pipe, JSON).
struct QuestionTerminal {
    std::FILE* in = stdin;
    std::FILE* prompt = stderr;
    bool showQuestion = false;
};

class SessionFrontEnd : public FrontEnd {
public:
    // interrupted: true once an interrupt asks the Write to stop; a pending question is then answered Cancel.
    // blocksDone: turns a progress position into the count people see (none: the position as it is).
    SessionFrontEnd(std::string port, QuestionPolicy policy, WriteEvents& events, QuestionTerminal terminal,
                    std::function<bool()> interrupted, std::function<int(int)> blocksDone = {});

    BoxAnswer ShowMessageBox(const std::string& text, const std::string& title, BoxIcon icon,
                             BoxButtons buttons) override;
    void SetProgressRange(int maximum) override { events_.ProgressRange(port_, maximum); }
    void SetProgressPosition(int position) override {
        events_.Progress(port_, blocksDone_ ? blocksDone_(position) : position);
    }
    // Interrupts are handled by the interrupt rule of each Write, not by the terminal's defaults.
    void LockControls(bool) override {}
    void UnlockControls(bool) override {}

private:
    BoxAnswer Ask(const std::string& title, const std::string& text);

    std::string port_;
    QuestionPolicy policy_;
    WriteEvents& events_;
    QuestionTerminal terminal_;
    std::function<bool()> interrupted_;
    std::function<int(int)> blocksDone_;
};

}  // namespace qr5820
