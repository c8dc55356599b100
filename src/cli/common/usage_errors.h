#pragma once
// A command line that cannot be run, told in this program's own words: the command, the option and what it
// takes, then where its help is. CLI11's own texts never reach a person.

#include <CLI/CLI.hpp>

#include <string>

namespace qr5820 {

// The two lines printed for error, which parsing app threw.
std::string UsageErrorText(const CLI::App& app, const CLI::Error& error);

// Makes app print UsageErrorText for every bad command line; call it before the commands are added, so that
// they inherit it, and so that a flag given a value ("--yes=3") is bad usage rather than read as a number.
void UseOwnUsageErrors(CLI::App& app);

}  // namespace qr5820
