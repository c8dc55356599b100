#pragma once
// The Special Settings dialog (template 20) on Windows.

#include "desktop/special_settings_behaviour.h"

#include <windows.h>

namespace qr5820::winapp {

// Modal over `owner`; true when it ended with Set.
bool RunSpecialSettings(HINSTANCE instance, HWND owner, desktop::SpecialSettingsBehaviour& behaviour);

}  // namespace qr5820::winapp
