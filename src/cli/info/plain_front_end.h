#pragma once
// The front end of a command that asks nothing and shows no progress (`qr5820 info`): a box goes to
// `boxes` as its title and text (nowhere when null) and is answered Cancel, since nobody is asked.

#include "update/front_end.h"

#include <cstdio>

namespace qr5820 {

class PlainFrontEnd : public FrontEnd {
public:
    explicit PlainFrontEnd(std::FILE* boxes = nullptr) : boxes_(boxes) {}

    BoxAnswer ShowMessageBox(const std::string& text, const std::string& title, BoxIcon, BoxButtons) override {
        if (boxes_) std::fprintf(boxes_, "\n%s\n%s\n", title.c_str(), text.c_str());
        return BoxAnswer::Cancel;
    }
    void SetProgressRange(int) override {}
    void SetProgressPosition(int) override {}
    void LockControls(bool) override {}
    void UnlockControls(bool) override {}

private:
    std::FILE* boxes_;
};

}  // namespace qr5820
