// The palette, the copy of the frame to the screen, the mouse pointer and
// the full-screen effects (zoom, reveal, melt, snow).
#pragma once

#include "frontend/input/mouse.h" // the pointer as the mouse reports it

#include <cstdint>

// Bytes of one VESA window bank (from the mode query; 64 KB when it failed).
extern int vesaBankSize;
// Frames presented since the start (effects count in frames).
extern int framesPresented;

// Loads the current emulator's backdrop picture into the backdrop layer;
// when it loaded, clears and presents the frame and composes the palette.
bool showBackdrop();
void composePalette();
void loadDac(const uint8_t* rgb);
void presentFrame();
void showFrame(bool pointer);
void zoomTransition(int step);
void revealTransition();
void meltTransition();
void snowInit();
void snowStep();
// The next step of the snow over the frame the last snowStep was drawn on
// (its flakes taken away first), without drawing the screen again: an idle
// menu at Christmas. False when there is no such frame.
bool snowOverLastFrame();

// The pointer ring and the snow start over (a new run of the menu).
void resetPointerTrail();
