#pragma once
// The Write operation's front end for one radio of `qr5820 write`: boxes, answers and progress go to the
// WriteEvents under the radio's port; questions are asked on the terminal, answered by --yes, or
// answered Cancel when there is nobody to ask or an interrupt arrives.

#include "cli/write_events.h"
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

class SessionFrontEnd : public FrontEnd {
public:
    // in: where answers are typed; prompt: where the question's prompt goes.
    // interrupted: true once an interrupt asks the Write to stop; a pending question is then answered Cancel.
    SessionFrontEnd(std::string port, QuestionPolicy policy, WriteEvents& events, std::FILE* in, std::FILE* prompt,
                    std::function<bool()> interrupted);

    BoxAnswer ShowMessageBox(const std::string& text, const std::string& title, BoxIcon icon,
                             BoxButtons buttons) override;
    void SetProgressRange(int maximum) override { events_.ProgressRange(port_, maximum); }
    void SetProgressPosition(int position) override { events_.Progress(port_, position); }
    // Interrupts are handled by the interrupt rule of each Write, not by the terminal's defaults.
    void LockControls(bool) override {}
    void UnlockControls(bool) override {}

private:
    BoxAnswer Ask();
    // Waits for a typed line, or for an interrupt (then false).
    bool ReadAnswerLine(std::string& line);

    std::string port_;
    QuestionPolicy policy_;
    WriteEvents& events_;
    std::FILE* in_;
    std::FILE* prompt_;
    std::function<bool()> interrupted_;
};

}  // namespace qr5820
