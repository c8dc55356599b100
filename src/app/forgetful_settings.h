#pragma once
// The program keeps nothing between runs, but the toolkit's own file dialog remembers its folders
// in the user's settings. While this object lives, those settings go to a scratch folder that is
// removed with it.

#include <QTemporaryDir>

namespace qr5820::app {

class ForgetfulSettings {
public:
    ForgetfulSettings();

private:
    QTemporaryDir scratch_;
};

}  // namespace qr5820::app
