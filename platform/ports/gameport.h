// The raw ports the pad protocols talk to: the game port (201h) and the
// printer port's data and status registers (378h, 379h). A Linux host has no
// such ports: without an attached device a read gives FFh, as an empty bus
// does, and a write goes nowhere. Tests (and whoever models a pad) attach a
// device that answers them.
#pragma once

#include <cstdint>

namespace ports {

constexpr uint16_t kGamePort = 0x201;
constexpr uint16_t kPrinterData = 0x378;
constexpr uint16_t kPrinterStatus = 0x379;

// A device on the raw ports. Reads and writes come in the program's order;
// the device keeps its own sense of time (a read or write is a step).
struct RawPortDevice {
    virtual ~RawPortDevice() = default;
    virtual uint8_t in(uint16_t port) = 0;
    virtual void out(uint16_t port, uint8_t value) = 0;
    // The reader stops interrupts around its timing loops.
    virtual void interrupts(bool enabled) { (void)enabled; }
};

// Attaches the device (nullptr: none). The caller keeps it alive.
void attachRawPorts(RawPortDevice* device);
bool rawPortsAttached();

uint8_t portIn(uint16_t port);
void portOut(uint16_t port, uint8_t value);
// CLI and STI around the timing loops.
void disableInterrupts();
void enableInterrupts();

} // namespace ports
