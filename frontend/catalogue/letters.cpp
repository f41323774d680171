/*
 * Walks the description-sorted catalogue outward from the cursor, comparing neighbours' group
 * characters, so each group must be contiguous.
 */
#include "frontend/catalogue/letters.h"

#include "frontend/catalogue/catalogue.h"
#include "frontend/settings/settings.h"

#include <algorithm>

char letterGroup(const char* description) {
    // An empty description yields its terminator here and so falls into '#'.
    unsigned char c = static_cast<unsigned char>(description[0]);
    if (c >= 'a' && c <= 'z') c = static_cast<unsigned char>(c - 'a' + 'A');
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c) : '#';
}

namespace {

char groupAt(int i) {
    return letterGroup(gameCatalogue[i].description);
}

// The first game of the group that game i is in.
int groupStart(int i) {
    char g = groupAt(i);
    while (i > 0 && groupAt(i - 1) == g)
        --i;
    return i;
}

} // namespace

int letterJumpTarget(int cursor, int step) {
    int n = catalogueCount;
    if (n <= 0) return 0;
    cursor = std::clamp(cursor, 0, n - 1);
    bool wrap = isYes(settings.wrapcursor);
    if (step > 0) {
        char g = groupAt(cursor);
        int i = cursor + 1;
        while (i < n && groupAt(i) == g)
            ++i;
        if (i < n) return i;
        return wrap ? 0 : cursor;
    }
    int start = groupStart(cursor);
    // Game start - 1 ends the previous group; a second walk finds its first. With groups # # A A
    // B, cursor 3 gives start 2, then 0.
    if (start > 0) return groupStart(start - 1);
    // Wrapping lands on the last group's first game, not the last game.
    return wrap ? groupStart(n - 1) : cursor;
}
