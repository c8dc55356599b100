#pragma once
// The Write operation's front end on a terminal: boxes are printed as title and text
// (errors on stderr), questions are asked on the terminal, progress goes to stderr.

#include "cli/progress_display.h"
#include "update/front_end.h"

#include <cstdio>

namespace qr5820 {

enum class QuestionPolicy {
    Ask,          // ask on the terminal
    AnswerOk,     // --yes
    AnswerCancel  // nobody to ask: never assume OK
};

class TerminalFrontEnd : public FrontEnd {
public:
    TerminalFrontEnd(QuestionPolicy policy, std::FILE* in, std::FILE* out, std::FILE* err, bool liveProgress);

    BoxAnswer ShowMessageBox(const std::string& text, const std::string& title, BoxIcon icon,
                             BoxButtons buttons) override;
    void SetProgressRange(int maximum) override { progress_.SetRange(maximum); }
    void SetProgressPosition(int position) override { progress_.SetPosition(position); }
    // While a write runs, an interrupt from the keyboard is ignored: a half-written radio is worse.
    void LockControls(bool designerMode) override;
    void UnlockControls(bool designerMode) override;

private:
    BoxAnswer Ask();

    QuestionPolicy policy_;
    std::FILE* in_;
    std::FILE* out_;
    std::FILE* err_;
    ProgressDisplay progress_;
};

}  // namespace qr5820
