// The letter jump of the main list: the previous and next letter controls
// (frontend/input/letterkeys.h) move the cursor to the first game of the
// previous or next letter, and the letter stands large over the list while
// the jump repeats. `letterjump` 0 turns it off. No other action changes.
#pragma once

// Each pass, after the action filter: the controls' repeat (held back at the
// first pass while the key that ended the game is still down).
void filterLetterControls(bool firstPass);
// In the main list: a jump when a control fired this pass. True when it did
// (the pass's other actions are then left alone).
bool letterJump();
// A letter control is down (its repeat may hold it back this pass): the
// cursor counts as moving, so the picture waits.
bool letterControlHeld();
// The letter shown over the list now, or 0.
char letterOverlay();
// Draws it over the main list.
void drawLetterOverlay();
// Forgets the overlay and the controls' repeat (a new run of the menu).
void resetLetterJump();
