// The letter jump's two controls beside the 25 actions: previous and next
// letter. Each has a key of player 1 and one of player 2 (`kprvletter`,
// `knxtletter`, `k2prvletter`, `k2nxtletter`), and joystick buttons bind
// to them by the names "kprvletter" and "knxtletter". They are read and
// repeat like directions, so a held control keeps jumping.
#pragma once

#include "frontend/settings/settings.h"

#include <cstdint>

enum LetterControl : int { kLetterPrevious, kLetterNext };
constexpr int kLetterControls = 2;
// A joystick entry resolved to one of them holds kKeyActions + the control.
constexpr int kLetterActionFirst = kKeyActions;
extern const char* const letterActionNames[kLetterControls]; // "kprvletter", "knxtletter"

// The polled states (80h a key held, 1 a button), as actionStates.
extern uint8_t letterStates[kLetterControls];

// From the keyboard handler: a key went down or up.
void letterKeyEvent(int key, uint8_t down);
// Copies the handler's states into letterStates; non-zero when one is down.
int pollLetterKeys();
void clearLetterKeys();
// A joystick button bound to resolved action `action` (from
// kLetterActionFirst) is down.
void setLetterButton(int action);

// The repeat of the two controls, as the action filter repeats directions.
struct LetterFilter {
    uint8_t previous[kLetterControls] = {};
    int repeat[kLetterControls] = {};
    bool heldAtStart[kLetterControls] = {};
};
void holdLettersDownAtStart(LetterFilter& filter);
// The filtered states of this pass into out.
void filterLetters(LetterFilter& filter, uint8_t out[kLetterControls], int autorepeat);
