#pragma once
// The About box (template 18): the application icon, the product line and OK.

#include <windows.h>

#include <string>

namespace qr5820::winapp {

void RunAboutBox(HINSTANCE instance, HWND owner, const std::string& title, const std::string& productLine);

}  // namespace qr5820::winapp
