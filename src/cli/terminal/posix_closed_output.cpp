/*
 * Ignores SIGPIPE, so a write into a closed pipe fails instead of killing the process.
 */
#include "cli/terminal/closed_output.h"

#include <csignal>

namespace qr5820 {

void SurviveClosedOutput() { std::signal(SIGPIPE, SIG_IGN); }

}  // namespace qr5820
