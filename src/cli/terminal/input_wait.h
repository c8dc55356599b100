#pragma once
// Waiting for a typed answer a little at a time, so that a question notices an interrupt; and the
// terminal that asks.
// posix_input_wait.cpp and win32_input_wait.cpp implement it.

#include <cstdio>

namespace qr5820 {

// True when reading from in would not block (a line, the end of input or an error is there);
// false after up to ms milliseconds of nothing.
bool InputReady(std::FILE* in, int ms);

// The controlling terminal (the console on Windows), opened for writing the prompts of questions when
// standard error goes elsewhere; null when there is none. The caller closes it.
std::FILE* OpenTerminalForQuestions();

}  // namespace qr5820
