// Joysticks and game pads.
#pragma once

// Adds the joysticks' directions and buttons to `actionStates` (after the
// keyboard's poll); non-zero when one of them is down.
int pollJoysticks();
