#pragma once
// The ports a person names on the command line: a device path or a number of the port table.

#include "link/serial_port.h"
#include "platform/port_table.h"

#include <string>
#include <vector>

namespace qr5820 {

bool IsPortNumber(const std::string& port);

// The device a port argument names: the table's path for a number (empty when the table has none),
// else the path as given.
std::string PortArgumentPath(PortTable& table, const std::string& port);

// Points the port at what the argument names: a number through the port table (so that a number the
// table lacks fails to open), a path as it stands.
void SetPortArgument(PortTable& table, SerialPort& port, const std::string& argument);

// Why a port argument cannot be a radio's port (empty when it can): a number outside the table's range,
// or this program's own terminal, by path or by number.
std::string CheckPortArgument(PortTable& table, const std::string& port);

// Why the ports cannot be written together (empty when they can): two arguments that name one device,
// whatever their spelling, so that one radio is never written twice at once.
std::string CheckPortsDistinct(PortTable& table, const std::vector<std::string>& ports);

}  // namespace qr5820
