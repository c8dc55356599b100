#pragma once
// A message box with the system's exact text, owned by a window; closing a question counts as Cancel.

#include "update/front_end.h"

#include <string>

class QWidget;

namespace qr5820::app {

BoxAnswer ShowQtMessageBox(QWidget& owner, const std::string& text, const std::string& title, BoxIcon icon,
                           BoxButtons buttons);

}  // namespace qr5820::app
