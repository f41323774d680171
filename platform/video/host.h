// The display host as the rest of the platform layer sees it: the window's
// events are serviced here, and the keys that arrive in it are handed on to
// the keyboard layer in the order they came.
#pragma once

#include <cstdint>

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

// In full screen the window holds the keyboard (system keys included), so
// nothing else consumes keys while the menu runs; lent (true) while a
// command runs directly, and whenever text mode hides the window.
void lendKeyboard(bool lent);

// True once after the window's close button was pressed (the request is
// kept until it is taken).
bool takeCloseRequest();

// Writes the last presented frame 1:1 as a PNG file (host path); 0 on
// success, negative on failure.
int writeShot(const char* hostPath);

} // namespace vid

namespace vid {

// The frame in video memory is complete: the host shows it at its next
// refresh. The headless host paces frames at 70 a second of the process
// clock (under the test clock the wait moves the clock at once).
void endFrame();

// Why the headless host stands in for a window that could not be opened,
// or that TALVOREN_VIDEO had a value other than sdl or headless (any letter
// case); nullptr otherwise. Read once by the front-end's log.
const char* hostFallbackReason();
// Which renderer the window draws with and why ("SDL software renderer
// (no GPU found)"); nullptr headless or once read. Read once by the log.
const char* hostRendererChoice();
// The same, whenever asked.
const char* hostRenderer();

// The last presented frame as the screen shows it: one palette index per
// pixel and the palette in 8-bit components (for tests and the shot).
struct ShownFrame {
    int width = 0, height = 0;
    const uint8_t* pixels = nullptr;
    const uint8_t* rgb = nullptr; // 256 x 3
};
bool lastFrame(ShownFrame* frame);

// The display mode a full-screen window took at the last mode set (or why it
// scales on the desktop's), once; nullptr when there is nothing new.
const char* takeDisplayModeNote();

// Closes the host (window and state); the next mode set opens it again.
void closeHost();

} // namespace vid
