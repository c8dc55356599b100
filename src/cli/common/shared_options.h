#pragma once
// The options that several commands take alike (--port, --file, --entry-speed, --json) and their checks, whose
// words are the program's own (they reach the person through usage_errors.h).

#include "platform/port_table.h"

#include <CLI/CLI.hpp>

#include <cstdint>
#include <string>
#include <vector>

namespace qr5820 {

// Why a path cannot be read as firmware (empty when it can): missing, unreadable, or no regular file
// (reading a FIFO or a device as firmware would hang or read garbage).
std::string CheckRegularFile(const std::string& path);

// Why a text is no trial speed of the loader search (empty when it is one).
std::string CheckEntrySpeed(const std::string& text);

std::string CheckNotEmpty(const std::string& text);

// A whole number from lowest to highest; what: what the number is ("a speed code").
CLI::Validator WholeNumberIn(int lowest, int highest, const std::string& what);
// One of the words, in any letter case; the value becomes the word as listed.
CLI::Validator OneWordOf(const std::vector<std::string>& words);

// --port, required and repeatable: one device path or port number each.
CLI::Option* AddPortOption(CLI::App& command, std::vector<std::string>& ports, const std::string& help,
                           PortTable& table);
CLI::Option* AddFileOption(CLI::App& command, std::string& file, const std::string& help);
CLI::Option* AddEntrySpeedOption(CLI::App& command, uint32_t& entrySpeed);
// --json; help: what it prints, to which the help adds where its description is installed.
CLI::Option* AddJsonFlag(CLI::App& command, bool& json, const std::string& help);

// Where the user's guide is installed, as the help names it.
std::string UserGuidePath();

}  // namespace qr5820
