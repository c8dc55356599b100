/*
 * A front end that logs each call in order, answers questions from a preset queue, and counts
 * calls made off the thread that created it.
 */
#include "support/recording_front_end.h"

namespace qr5820::test {

void RecordingFrontEnd::CheckThread() {
    if (std::this_thread::get_id() != owner_) ++foreignThreadCalls;
}

BoxAnswer RecordingFrontEnd::ShowMessageBox(const std::string& text, const std::string& title, BoxIcon icon,
                                            BoxButtons buttons) {
    CheckThread();
    boxes.push_back({text, title, icon, buttons});
    // Boxes with only an OK button, and an empty queue, answer Ok without using up an answer, so
    // queued answers go only to questions.
    if (buttons == BoxButtons::Ok || answers.empty()) return BoxAnswer::Ok;
    const BoxAnswer answer = answers.front();
    answers.pop_front();
    return answer;
}

void RecordingFrontEnd::SetProgressRange(int maximum) {
    CheckThread();
    ranges.push_back(maximum);
}

void RecordingFrontEnd::SetProgressPosition(int position) {
    CheckThread();
    positions.push_back(position);
}

void RecordingFrontEnd::LockControls(bool) {
    CheckThread();
    controlEvents.push_back("lock");
}

void RecordingFrontEnd::UnlockControls(bool) {
    CheckThread();
    controlEvents.push_back("unlock");
}

}  // namespace qr5820::test
