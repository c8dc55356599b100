/*
 * Implements the FrontEnd calls on plain stdio streams: a box prints as title then text, an
 * OK/Cancel box is answered by the QuestionPolicy or a typed line, and progress is handed to a
 * ProgressDisplay on err. Locking the controls ignores SIGINT until unlocking puts back its
 * default.
 */
#include "cli/terminal_front_end.h"

#include <csignal>
#include <cctype>
#include <string>

namespace qr5820 {

TerminalFrontEnd::TerminalFrontEnd(QuestionPolicy policy, std::FILE* in, std::FILE* out, std::FILE* err,
                                   bool liveProgress)
    : policy_(policy), in_(in), out_(out), err_(err), progress_(err, liveProgress) {}

BoxAnswer TerminalFrontEnd::ShowMessageBox(const std::string& text, const std::string& title, BoxIcon icon,
                                           BoxButtons buttons) {
    // Errors go to stderr; some error boxes carry no icon, only their title.
    std::FILE* to = icon == BoxIcon::Error || title == "Error" ? err_ : out_;
    // Flushing stderr first keeps pending progress or error text ahead of the box when both reach
    // the same terminal.
    std::fflush(err_);
    std::fprintf(to, "\n%s\n%s\n", title.c_str(), text.c_str());
    std::fflush(to);
    return buttons == BoxButtons::OkCancel ? Ask() : BoxAnswer::Ok;
}

BoxAnswer TerminalFrontEnd::Ask() {
    switch (policy_) {
        case QuestionPolicy::AnswerOk:
            std::fprintf(out_, "OK (--yes)\n");
            std::fflush(out_);
            return BoxAnswer::Ok;
        case QuestionPolicy::AnswerCancel:
            std::fprintf(out_, "Cancel (no terminal to ask; --yes answers OK)\n");
            std::fflush(out_);
            return BoxAnswer::Cancel;
        case QuestionPolicy::Ask:
            break;
    }
    std::fprintf(out_, "OK or Cancel? [ok/cancel] ");
    std::fflush(out_);
    char line[64];
    // End of input or a read error answers Cancel.
    if (!std::fgets(line, sizeof line, in_)) return BoxAnswer::Cancel;
    std::string answer;
    // Lowercased, so "OK", "Yes" and "Y" are accepted as well.
    for (char* c = line; *c && *c != '\n'; ++c) answer.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(*c))));
    return answer == "ok" || answer == "o" || answer == "y" || answer == "yes" ? BoxAnswer::Ok : BoxAnswer::Cancel;
}

void TerminalFrontEnd::LockControls(bool) { std::signal(SIGINT, SIG_IGN); }

// Restores SIG_DFL, not whatever handler was in place before LockControls.
void TerminalFrontEnd::UnlockControls(bool) { std::signal(SIGINT, SIG_DFL); }

}  // namespace qr5820
