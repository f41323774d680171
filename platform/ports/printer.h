// The BIOS printer service (INT 17h) on the first printer port, which a
// cabinet uses as its power switch: the data register of a parallel port
// through ppdev, the device named by TALVOREN_LPT1 (e.g. /dev/parport0).
#pragma once

#include <cstdint>
#include <string>

namespace ports {

// INT 17h AH=01h: initialise the port. False, with the reason, when there
// is no such device; nothing else happens then.
bool printerInit(std::string& why);
// INT 17h AH=00h: the byte on the data lines.
bool printerSend(uint8_t byte, std::string& why);

} // namespace ports
