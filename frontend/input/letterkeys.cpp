/*
 * Key events set a private copy of the two letter controls, a poll copies it over letterStates,
 * joystick buttons are added after that poll, which would otherwise erase them, and the filter
 * turns held states into repeated pulses.
 */
#include "frontend/input/letterkeys.h"

#include "frontend/input/filter.h"

#include <cstring>

const char* const letterActionNames[kLetterControls] = {"kprvletter", "knxtletter"};
uint8_t letterStates[kLetterControls];

namespace {

uint8_t letterKeyStates[kLetterControls];

} // namespace

void letterKeyEvent(int key, uint8_t down) {
    const Settings& s = settings;
    // a key of 0 ("None") is no key; both players' keys drive the same control
    int previous[2] = {s.kprvletter, s.k2prvletter}, next[2] = {s.knxtletter, s.k2nxtletter};
    for (int p = 0; p < 2; ++p) {
        if (key != 0 && key == previous[p]) letterKeyStates[kLetterPrevious] = down;
        if (key != 0 && key == next[p]) letterKeyStates[kLetterNext] = down;
    }
}

int pollLetterKeys() {
    int any = 0;
    for (int i = 0; i < kLetterControls; ++i) {
        letterStates[i] = letterKeyStates[i];
        any |= letterKeyStates[i];
    }
    return any;
}

void clearLetterKeys() {
    std::memset(letterKeyStates, 0, sizeof letterKeyStates);
}

void setLetterButton(int action) {
    // 25 is previous and 26 is next; any other value, -1 for an unbound button included, is
    // ignored.
    int c = action - kLetterActionFirst;
    if (c >= 0 && c < kLetterControls) letterStates[c] = 1;
}

void holdLettersDownAtStart(LetterFilter& f) {
    // Read from the handler's copy, because letterStates is only filled by a poll.
    for (int i = 0; i < kLetterControls; ++i)
        f.heldAtStart[i] = letterKeyStates[i] != 0;
}

void filterLetters(LetterFilter& f, uint8_t out[kLetterControls], int autorepeat) {
    for (int i = 0; i < kLetterControls; ++i) {
        bool down = letterStates[i] != 0;
        out[i] = 0;
        if (f.heldAtStart[i]) {
            if (down) continue; // the key that ended the game: a fresh press counts
            // The release goes on to repeatFires, which was not called while the key was held
            // over.
            f.heldAtStart[i] = false;
        }
        if (repeatFires(f.repeat[i], down, autorepeat)) out[i] = 1;
    }
}
