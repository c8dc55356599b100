#pragma once
// The views speak UTF-8; version fields are single bytes (an unread one is all 0xFF).

#include <string>

namespace qr5820::desktop {

std::string Latin1ToUtf8(const std::string& latin1);

}  // namespace qr5820::desktop
