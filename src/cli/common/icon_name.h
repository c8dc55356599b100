#pragma once
// A message box's icon as the JSON events name it: "none", "information", "warning", "error", "question".

#include "update/front_end.h"

namespace qr5820 {

const char* IconName(BoxIcon icon);

}  // namespace qr5820
