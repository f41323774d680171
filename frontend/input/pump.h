// The one input pump: every place that waits (the browse pass, the command
// text, savers, pauses of the LCD, the sound's shutdown, transitions) calls
// it, so the host window stays serviced and the player is heard wherever the
// menu waits.
#pragma once

// Services the host window (its close button and expose included), plays the
// scripted input, and polls the keyboard, then the joysticks, then the mouse
// into `actionStates`. Non-zero when input arrived: an action down, a key
// pressed since the last poll, or the pointer moved.
int pumpInput();
