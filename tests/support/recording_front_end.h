#pragma once
// A scripted front end that records every call, for tests of the Write operation.

#include "update/front_end.h"

#include <deque>
#include <string>
#include <thread>
#include <vector>

namespace qr5820::test {

struct RecordedBox {
    std::string text;
    std::string title;
    BoxIcon icon;
    BoxButtons buttons;
};

class RecordingFrontEnd : public FrontEnd {
public:
    RecordingFrontEnd() : owner_(std::this_thread::get_id()) {}

    // Answers for OK/Cancel questions, in order; OK once they run out.
    std::deque<BoxAnswer> answers;

    BoxAnswer ShowMessageBox(const std::string& text, const std::string& title, BoxIcon icon,
                             BoxButtons buttons) override;
    void SetProgressRange(int maximum) override;
    void SetProgressPosition(int position) override;
    void LockControls(bool designerMode) override;
    void UnlockControls(bool designerMode) override;

    std::vector<RecordedBox> boxes;
    std::vector<int> ranges;
    std::vector<int> positions;
    std::vector<std::string> controlEvents;  // "lock" / "unlock"
    // Calls that did not come on the thread that created the front end.
    int foreignThreadCalls = 0;

private:
    void CheckThread();
    std::thread::id owner_;
};

}  // namespace qr5820::test
