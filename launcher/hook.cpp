/*
 * Turns each scan code into a byte for the previous handler or into bytes injected through the
 * controller. Injected bytes come back as interrupts of their own, and injectionCount lets that
 * many pass unchanged instead of being remapped again. Shift entries act first, then
 * Start1+Start2, then the remap table.
 */
#include "launcher/hook.h"

namespace {

// Injecting counts the byte: its own interrupt passes straight on.
void injectCounted(HookState& h, HookActions& act, uint8_t byte) {
    ++h.injectionCount;
    act.inject(byte);
}

} // namespace

void gameEnded(HookState& h, HookActions& act) {
    // The injected B8h reaches the previous handler only once it is fed back through
    // keyboardInterrupt.
    if (h.altState == 0) injectCounted(h, act, kAltKey | 0x80);
}

void int18h(HookState& h) {
    if (h.hookMarker == kMarkerInstalled) return;
    h.hookMarker = kMarkerInstalled;
    if (h.installed) return; // chaining to ourselves would loop
    h.installed = true;
}

void keyboardInterrupt(HookState& h, LaunchState& s, uint8_t byte, HookActions& act) {
    uint8_t key = byte & 0x7F;
    uint8_t released = byte & 0x80;
    if (h.injectionCount != 0) {
        --h.injectionCount;
        act.passOn(byte);
        return;
    }
    if (key == s.shiftKey) h.shiftHeld = !released;
    if (key == kAltKey) h.altState = released;
    if (s.jukebox && !released && (key == s.coinScan || key == 0x05)) {
        h.coinSignal = 0x40;
        h.hookMarker = kMarkerReinstall;
    }
    if (h.shiftHeld) {
        for (int i = 0; i < kShiftEntries && s.shiftTarget[i] != 0; ++i) {
            if (key != s.shiftSource[i]) continue;
            if (released) {
                if (s.shiftActive[i]) {
                    s.shiftActive[i] = 0;
                    injectCounted(h, act, s.shiftTarget[i] | 0x80);
                }
            } else if (!s.shiftActive[i]) {
                // Key repeat finds the entry active, so the target is pressed once; its release is
                // sent only after such a press.
                s.shiftActive[i] = s.shiftKey;
                injectCounted(h, act, s.shiftTarget[i]);
            }
        }
    }
    if (s.start12esc && h.escapeState != 1 && key == s.otherStart && !released && h.shiftHeld) {
        h.escapeState = 4;
        // From here the key counts as Escape, so a remap of Escape is tried before the plain one
        // is injected; either way state 1 then stops a second firing.
        key = kEscapeKey;
        released = 0;
    }
    for (int j = 0; j < kRemapEntries && s.remapSource[j] != 0; ++j) {
        if (s.remapSource[j] != key) continue;
        if (s.remapTarget1[j] == kAltKey) h.altState = released;
        injectCounted(h, act, s.remapTarget1[j] | released);
        if (s.remapTarget2[j]) {
            if (s.remapTarget2[j] == kAltKey) h.altState = released;
            injectCounted(h, act, s.remapTarget2[j] | released);
        }
        // The previous handler does not get this byte, so the interrupt is ended here.
        act.endOfInterrupt();
        if (h.escapeState == 4) h.escapeState = 1;
        return;
    }
    if (h.escapeState == 4) {
        h.escapeState = 1;
        injectCounted(h, act, kEscapeKey);
        act.endOfInterrupt();
        return;
    }
    act.passOn(byte);
}
