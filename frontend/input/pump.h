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

// The browse pass's poll: pumpInput, and the presses that a wait's polls saw
// since the last pass (released again before this one) are down in
// `actionStates` for this pass, so no press is lost to a pause.
int pumpInputForPass();
// Forgets the presses not yet taken (a saver's waking press is no action).
void dropQueuedPresses();
// The keys down now were pressed before (the key that ended the game): the
// pump takes them as seen, and forgets what it queued.
void restartInputQueue();
