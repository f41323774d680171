/*
 * Each action passes the held-at-start mask first, then either the repeat counter or the press
 * check, whose memory stays in the ActionFilter from one pass to the next.
 */
#include "frontend/input/filter.h"

void holdActionsDownAtStart(ActionFilter& f, const uint8_t states[kKeyActions]) {
    for (int a = 0; a < kKeyActions; ++a)
        f.heldAtStart[a] = states[a] != 0;
}

bool repeatFires(int& c, bool down, int autorepeat) {
    if (!down) {
        c = 0;
        return false;
    }
    // With autorepeat 3, a held control fires on pass 1, is silent on 2 and 3, and fires from pass
    // 4 on.
    if (c == 0) {
        c = 1;
    } else if (c < autorepeat) {
        ++c;
        return false;
    }
    return true;
}

void filterActions(ActionFilter& f, uint8_t states[kKeyActions], int autorepeat,
                   bool buttonsRepeat) {
    for (int a = 0; a < kKeyActions; ++a) {
        bool down = states[a] != 0;
        if (f.heldAtStart[a]) {
            // only a fresh press after the release counts
            if (down) {
                states[a] = 0;
                continue;
            }
            f.heldAtStart[a] = false;
        }
        if (isDirection(a) || buttonsRepeat) {
            if (!repeatFires(f.repeat[a], down, autorepeat)) states[a] = 0;
            // a button still held when its repeat ends fires no second time
            if (!isDirection(a)) f.previous[a] = down ? 1 : 0;
        } else {
            if (down && f.previous[a] != 0) states[a] = 0;
            // Keeps the polled state, not the filtered one, or a held button would fire every
            // second pass.
            f.previous[a] = down ? 1 : 0;
        }
    }
}
