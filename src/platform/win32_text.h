#pragma once
// Our texts are UTF-8 and Windows speaks UTF-16: every conversion between the two is here.

#include <string>

namespace qr5820 {

std::wstring Utf8ToWide(const std::string& utf8);
std::string WideToUtf8(const std::wstring& wide);

}  // namespace qr5820
