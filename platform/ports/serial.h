// The serial ports COM1 to COM4 (3F8h, 2F8h, 3E8h, 2E8h) as the front-end
// drives them for the LCD panel: the registers of a PC UART, a small model
// over a tty. COMn is the device named by TALVOREN_COMn, else /dev/ttyS0 to
// /dev/ttyS3.
#pragma once

#include <string>

namespace ports {

// The COM number (1 to 4) of a base address, 0 for another address.
int serialPortNumber(int base);
// The host device COMn stands for.
std::string serialDevice(int com);

// Opens the tty behind the port at `base` when it is not open yet (raw
// output, no flow control, modem lines ignored). False, with the reason,
// when there is none; its registers then read FFh and take nothing, as an
// empty slot on the bus does.
bool serialPresent(int base, std::string& why);

// The registers, base + 0 to base + 7: receive/transmit holding and divisor
// low byte (DLAB), interrupt enable and divisor high byte (DLAB), interrupt
// identification, line control (bit 7 DLAB), modem control (bit 0 DTR,
// bit 1 RTS), line status (bit 5 transmit holding register empty, bit 6
// transmitter empty), modem status, scratch. Clearing DLAB sets the tty's
// speed from the divisor (115200 / divisor, the nearest standard rate); the
// data bits, parity and stop bits stay as the tty has them.
void serialOut(int port, int value);
int serialIn(int port);

// Waits until every byte written has left the tty (tcdrain).
void serialDrain(int base);
// The bytes the tty would not take (a stalled or vanished device) since
// the last call; they are dropped so that a dead port cannot hang the menu.
int serialTakeDropped(int base);

// Closes every port (tests, and a cabinet whose device changed).
void serialCloseAll();

} // namespace ports
