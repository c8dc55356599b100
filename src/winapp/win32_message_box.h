#pragma once
// A modal message box owned by a dialog, with the Write operation's icons and buttons.

#include "update/front_end.h"

#include <windows.h>

#include <string>

namespace qr5820::winapp {

BoxAnswer ShowMessageBox(HWND owner, const std::string& text, const std::string& title, BoxIcon icon,
                         BoxButtons buttons);

}  // namespace qr5820::winapp
