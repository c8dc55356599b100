#pragma once
// The application icon at every size the program carries.

#include <QIcon>

namespace qr5820::app {

QIcon AppIcon();

}  // namespace qr5820::app
