#pragma once
// A question's "OK or Cancel?" typed on a terminal: the prompt, and the line read a little at a time so that
// an interrupt is noticed while nobody types.

#include <cstdio>
#include <functional>
#include <optional>

namespace qr5820 {

// Writes the prompt to `prompt` and reads one line from `in`: true for OK ("ok", "o", "y", "yes" in any
// letter case), false for anything else and for the end of input; nothing once interrupted() says so.
std::optional<bool> AskOkOrCancel(std::FILE* in, std::FILE* prompt, const std::function<bool()>& interrupted);

}  // namespace qr5820
