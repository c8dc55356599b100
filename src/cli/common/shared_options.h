#pragma once
// The options that several commands take alike (--port, --file, --entry-speed) and their checks.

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

// --port, required and repeatable: one device path or port number each.
CLI::Option* AddPortOption(CLI::App& command, std::vector<std::string>& ports, const std::string& help,
                           PortTable& table);
CLI::Option* AddFileOption(CLI::App& command, std::string& file, const std::string& help);
CLI::Option* AddEntrySpeedOption(CLI::App& command, uint32_t& entrySpeed);

}  // namespace qr5820
