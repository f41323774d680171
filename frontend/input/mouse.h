// Mouse, trackball and spinner.
#pragma once

// Adds the mouse's buttons and motion to `actionStates` (after the
// joysticks' poll) and moves the pointer; non-zero when it moved or a
// button is down.
int pollMouse();
