/*
 * Forwards port reads, writes and interrupt switches to the one device attached at the time.
 */
#include "platform/ports/gameport.h"

namespace ports {

namespace {
RawPortDevice* attached = nullptr;
}

void attachRawPorts(RawPortDevice* device) {
    // A second attach replaces the first device; nothing is deleted here.
    attached = device;
}

bool rawPortsAttached() {
    return attached != nullptr;
}

uint8_t portIn(uint16_t port) {
    return attached ? attached->in(port) : 0xFF;
}

void portOut(uint16_t port, uint8_t value) {
    if (attached) attached->out(port, value);
}

void disableInterrupts() {
    if (attached) attached->interrupts(false);
}

void enableInterrupts() {
    if (attached) attached->interrupts(true);
}

} // namespace ports
