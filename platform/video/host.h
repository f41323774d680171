// The display host as the rest of the platform layer sees it: the window's
// events are serviced here, and the keys that arrive in it are handed on to
// the keyboard layer in the order they came.
#pragma once

namespace vid {

// A key of the host window: `scancode` is the host's (SDL) scan code.
struct HostKeyEvent {
    int scancode = 0;
    bool down = false;
    bool repeat = false;
};

// Services the host's window without blocking (keeps it from being reported
// as hung, takes its key events into the queue). Called when a frame is
// presented and wherever the program waits.
void serviceHost();

// The oldest key event not yet taken; false when there is none.
bool takeKeyEvent(HostKeyEvent* event);

// Writes the last presented frame 1:1 as a PNG file (host path); 0 on
// success, negative on failure.
int writeShot(const char* hostPath);

} // namespace vid
