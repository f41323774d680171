/*
 * Decides what the main list does with the pressed actions, where its scroll offset lands after
 * the menu is turned, and how a frame-rate line is cut into a label and a number. The functions
 * keep no state of their own.
 */
#include "frontend/startup/actions.h"

#include <cctype>
#include <cstring>

MainListAction chooseMainListAction(const uint8_t s[kKeyActions], const MainListContext& c) {
    if (s[runAction(c.playerControl)]) return kMainRun;
    if (s[kcoin1] && c.isMame && c.count > 0) return kMainGameInfo;
    if (s[kp2butt1] && c.playerControl == 0 && c.count > 0) return kMainRandom;
    if (s[knxtemu] && c.emulators >= 2) return kMainNextEmulator;
    if (s[knxtclist]) return kMainNextCustomList;
    if (s[kcustlist]) return kMainCustomListChoice;
    if (s[kemulist] && c.emulators >= 2) return kMainEmulatorMenu;
    if (!c.locked) {
        if (s[kp2butt2] && c.count > 0) return kMainGameCustomList;
        if (c.supportsRotation) {
            if (s[kp1butt1] && c.fullInformation && c.buttonOn[0]) return kMainCycleClass;
            if (s[kp1butt2] && c.buttonOn[1]) return kMainNextDisplayMode;
            if (s[kp1butt3] && c.buttonOn[2]) return kMainTurnMenu;
        }
    }
    // Outside the locked test above, so the lock key still answers while the menu is locked.
    if (s[klock]) return kMainLock;
    for (int a : {kup, kdown, kleft, kright, k2up, k2down, k2left, k2right})
        if (s[a]) return kMainMove;
    return kMainNone;
}

int turnedOffset(int offset, int cursor, int rows) {
    if (rows <= 0) return offset;
    // Back to a page start, then up by whole pages until the window no longer begins below the
    // cursor: offset 25, cursor 12 and 10 rows go 25, 20, 10.
    offset -= offset % rows;
    while (offset > cursor && offset > 0)
        offset -= rows;
    if (offset < 0) offset = 0;
    if (cursor - offset > rows) offset = cursor;
    return offset;
}

const char* frameRateLabel(const char* fps) {
    return std::strstr(fps, "speed:") || std::strstr(fps, "Speed:") ? "Speed:" : "FPS:";
}

std::string frameRateNumber(const char* fps) {
    const char* p = fps;
    while (*p && *p != ':')
        ++p;
    p = *p ? p + 1 : fps; // a text without a label is the number itself
    while (*p == ' ')
        ++p;
    if (!std::isdigit(static_cast<unsigned char>(*p))) return "";
    const char* end = p;
    while (*end && *end != ' ')
        ++end;
    return std::string(p, end);
}
