// The launcher's keyboard interrupt handler: remapping, the shift key,
// Start1+Start2 as Escape and the jukebox coin signal, over set-1 bytes.
#pragma once

#include "common/command_block.h"

#include <cstdint>

constexpr uint8_t kMarkerInstalled = 0xC7;
constexpr uint8_t kMarkerReinstall = 0x62;
constexpr uint8_t kAltKey = 0x38;
constexpr uint8_t kEscapeKey = 0x01;

struct HookState {
    bool shiftHeld = false;
    int escapeState = 0;     // 0 armed, 4 pending, 1 used
    uint8_t altState = 0x80; // 80h up, 00h down
    int injectionCount = 0;
    uint8_t hookMarker = 0;
    bool installed = false;    // our handler is the current one
    bool chainsToSelf = false; // must never become true
    uint8_t coinSignal = 0;    // the byte at 0040:0076
};

// What one interrupt does besides its state.
struct HookActions {
    virtual ~HookActions() = default;
    virtual void passOn(uint8_t byte) = 0; // jump to the previous handler
    virtual void inject(uint8_t byte) = 0; // through the keyboard controller
    virtual void endOfInterrupt() {}       // 20h to port 20h
};

// The INT 9 handler, for the byte read from port 60h.
void keyboardInterrupt(HookState& h, LaunchState& s, uint8_t byte, HookActions& act);
// The game has ended: an Alt the handler left down is released.
void gameEnded(HookState& h, HookActions& act);
// The INT 18h routine: installs the handler unless it is installed; after
// a coin signal (marker 62h) installs it again. A handler that is already
// the current one is never chained to itself.
void int18h(HookState& h);
