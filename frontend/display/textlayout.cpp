/*
 * Moves the cursor of a list and shapes catalogue entries, settings and long messages into rows of
 * text, which drawText puts into the off-screen frame. The cursor rule changes the caller's
 * selection and first row by reference, while the row drawers start from shared state: the current
 * slot's offset for games, settingFirstShown for settings. Text is cut to size before drawing:
 * gameRowText shortens a tail through fitTail, and drawWrappedText takes lines from
 * nextWrappedLine until the text or its line limit runs out. Presenting the frame is left to the
 * caller.
 */
#include "frontend/display/textlayout.h"

#include "frontend/catalogue/catalogue.h"
#include "frontend/display/surface.h"
#include "frontend/emulators/emulators.h"
#include "frontend/input/keyboard.h"
#include "frontend/settings/settings.h"
#include "frontend/state/state.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// Shared with the code that fills the list; settingItemCount says how many leading entries are in
// use.
SettingItem settingItems[kMaxSettingItems];
int settingItemCount = 0;
int settingFirstShown = 0;

namespace {

bool active(const uint8_t* actions, KeyAction a, KeyAction b) {
    return actions && (actions[a] || actions[b]);
}

constexpr int kMain = 1;

} // namespace

// Steps by one row first, then by a page, and repairs the pair s and f at the end. The steps in
// between may leave either one out of range, so outside the main list the closing clamps must stay
// last.
bool moveListCursor(int& s, int n, int& f, int v, const uint8_t* actions) {
    if (!actions) actions = actionStates;
    const int before = s, firstBefore = f;
    const bool wrap = isYes(settings.wrapcursor);
    bool down = active(actions, kdown, k2down), up = active(actions, kup, k2up);
    bool pageDown = active(actions, kright, k2right), pageUp = active(actions, kleft, k2left);
    // each direction offers control to the side it came from (cocktail cabinets)
    const bool moved[4] = {up, down, pageUp, pageDown};
    for (int d = 0; d < 4; ++d)
        if (moved[d]) cocktailSideSwitch(d);
    bool stepped = false;
    if (down) {
        if (s < n - 1) {
            // The cursor moves inside the view while a row is left below it; on the last visible
            // row the view scrolls along, so the cursor keeps its place on the screen.
            if (s - f + 1 < v) {
                ++s;
                stepped = true;
            } else if (f + v < n) {
                ++f;
                ++s;
                stepped = true;
            }
        } else if (wrap && n > 0) {
            // Only the selection wraps; f is stale until the clamps below, or the main list's own,
            // bring the view to it.
            s = 0;
            stepped = true;
        }
    }
    if (up) {
        if (s > 0) {
            // On the top row the view moves up together with the selection.
            if (s == f) --f;
            --s;
            stepped = true;
        } else if (wrap && n > 0) {
            s = n - 1;
            stepped = true;
        }
    }
    // a joystick held on a diagonal pages only when diagonals are on
    bool paging = !stepped || isYes(settings.diagonals);
    if (pageDown && paging) {
        // Selection and view move by the same amount, which keeps the cursor on its screen row.
        // With n = 30, v = 10, s = 25, f = 20 and wrapping on, s becomes 35 and then 5, while f
        // becomes 30 and is put right below.
        s += v;
        f += v;
        if (wrap && s > n - 1) s -= n;
    }
    if (pageUp && paging) {
        s -= v;
        f -= v;
        if (wrap && s < 0) s += n;
    }
    // the main list keeps its own view (clampView); a window's list keeps the
    // selection inside the list and on a shown row
    if (uiState != kStateBrowse) {
        // A view of no rows counts as one, so the arithmetic below still leaves the selection on a
        // shown row.
        int rows = std::max(v, 1);
        // The selection is settled first, because the view is then fitted around it. Without
        // wrapping, s = 35 in a list of 30 becomes 29; f = 30 drops to 29 and finally to 20, the
        // last full page of 10. An empty list ends with both at 0.
        s = std::clamp(s, 0, std::max(n - 1, 0));
        if (s < f) f = s;
        if (s >= f + rows) f = s - rows + 1;
        f = std::clamp(f, 0, std::max(0, n - rows));
        // a move that moved forgets the last run (the main list decides
        // after its own clamp)
        if (s != before || f != firstBefore) settings.runstate = 0;
    }
    return s != before;
}

// Takes the last n characters up to the final non-blank and moves forward to a word start. "Street
// Fighter II" with n = 10 gives "Fighter II"; with n = 9 the cut falls inside "Fighter", leaving
// "II". A last word longer than n gives an empty string.
std::string fitTail(const char* text, int n) {
    if (!text || n <= 0) return "";
    int len = static_cast<int>(std::strlen(text));
    int last = len - 1;
    while (last >= 0 && text[last] == ' ')
        --last;
    if (last < 0) return "";
    // the n characters that end with the last non-blank one
    int p = std::max(last + 1 - n, 0);
    while (p < len && text[p] == ' ')
        ++p;
    if (p > 0 && text[p - 1] != ' ') {
        // inside a word: it does not fit, start at the next one
        while (p < len && text[p] != ' ')
            ++p;
        if (p < len) ++p;
    }
    // Trailing blanks were not counted, so the result can be longer than n; gameRowText's final
    // resize cuts them.
    return std::string(text + p);
}

// Keeps the end of a title with a colon, where the part that tells variants apart often stands.
// "Ace: Red Sun" at width 8 leaves 4 characters for the tail and becomes "Ace:Sun" plus one blank.
// A head that fills the row makes the tail's width zero or negative, which fitTail answers with an
// empty string.
std::string gameRowText(const char* description, int width) {
    if (width <= 0) return "";
    std::string d = description ? description : "";
    std::string row;
    size_t colon = d.find(':');
    if (colon != std::string::npos) {
        std::string head = d.substr(0, colon);
        std::string tail =
            fitTail(d.c_str() + colon + 1, width - 1 - static_cast<int>(head.size()));
        row = tail.empty() ? head : head + ":" + tail;
    } else {
        row = d.substr(0, static_cast<size_t>(width));
    }
    // Pads short rows and cuts a head longer than the row, so the result has exactly `width`
    // bytes.
    row.resize(static_cast<size_t>(width), ' ');
    return row;
}

int drawGameRows() {
    const TextGeometry& g = textGeometry;
    const int first = settings.offset[currentSlot()];
    // "Full", "S.S.Only" and "S.S.+Name" show the class letter
    bool letters = usableOption(settings.information, kBaseInformation, 5) >= 2 &&
                   currentEmulator().supportsrot != 0;
    int row = 2;
    for (int i = 0; i < g.listRows; ++i) {
        int e = first + i;
        // A negative offset or the end of the catalogue stops the drawing, so the returned row can
        // be as low as 2.
        if (e < 0 || e >= catalogueCount || e >= static_cast<int>(gameCatalogue.size())) break;
        if (row >= g.textRows) break;
        const GameEntry& entry = gameCatalogue[e];
        int cls = gameClass(entry);
        int name = (entry.kind & 0x80) ? settings.clonecolour : settings.forecolour;
        // Tested after the clone colour, so a disabled entry looks disabled whether or not it is a
        // clone.
        if (cls == kClassDisabled) name = settings.discolour;
        int tag = entry.ownOptions ? settings.extracolour : settings.forecolour;
        std::string text = gameRowText(entry.description, g.mainWidth);
        if (letters) {
            // the dash stands after the row and the letter one column further
            text += "-";
            // Classes from 5 up share the blank at index 5, which keeps the index inside the
            // string. With mainWidth 42 the text fills columns 1 to 42, the dash 43 and the letter
            // 44.
            char letter[2] = {"HRLXD "[std::min(cls, 5)], 0};
            drawText(1, row, text.c_str(), name, true, 0, 0, kMain);
            drawText(2 + g.mainWidth, row, letter, tag, true, 0, 0, kMain);
        } else {
            drawText(1, row, text.c_str(), name, true, 0, 0, kMain);
        }
        ++row;
    }
    return row;
}

std::string settingValueText(const SettingItem& item) {
    int v = item.value;
    // values come from files: keep them to the item's range before they
    // pick an option text
    if ((item.kind == 1 || item.kind == 6) && item.minimum <= item.maximum)
        v = std::clamp(v, item.minimum, item.maximum);
    char text[32];
    switch (item.kind) {
    case 1:
        std::snprintf(text, sizeof text, "%.10s", optionText(item.textOffset + v));
        break;
    case 2:
        std::snprintf(text, sizeof text, "%d.00", v);
        break;
    case 5: // a hundredth: -150 is "-1.50"
        // The sign is printed apart because integer division loses it for small values: -50 / 100
        // is 0, yet the text must be "-0.50".
        std::snprintf(text, sizeof text, "%s%d.%02d", v < 0 ? "-" : "", std::abs(v) / 100,
                      std::abs(v) % 100);
        break;
    case 6:
        std::snprintf(text, sizeof text, "%.10s", optionText(v));
        break;
    default:
        std::snprintf(text, sizeof text, "%d", v);
        break;
    }
    return text;
}

void drawSettingRows(int labelWidth) {
    int rows = std::min(settingItemCount, textGeometry.listRows - 1);
    labelWidth = std::clamp(labelWidth, 0, 16);
    for (int i = 0; i < rows; ++i) {
        int n = settingFirstShown + i;
        if (n < 0 || n >= settingItemCount || n >= kMaxSettingItems) break;
        const SettingItem& item = settingItems[n];
        // The length is bounded, so a label that fills its 16 characters needs no terminator.
        std::string label(item.label, strnlen(item.label, 16));
        label.resize(static_cast<size_t>(labelWidth), ' ');
        label += ":";
        drawText(4, 2 + i, label.c_str(), settings.forecolour, true, 0, 0, kMain);
        // Compares the stored value, not the clamped one that settingValueText shows.
        int colour = item.value == item.resetValue ? settings.clonecolour : settings.extracolour;
        drawText(labelWidth + 5, 2 + i, settingValueText(item).c_str(), colour, true, 0, 0, kMain);
    }
}

// After the skip the first character is not "^", so a successful call takes at least one character
// and a loop over the text ends. "one two three" at width 8 yields "one two", leaving `at` on the
// blank; the next line is " three", or "three" with skipBlanks.
bool nextWrappedLine(const char* text, int width, bool skipBlanks, size_t& at, std::string& line) {
    if (!text || width <= 0) return false;
    size_t len = std::strlen(text);
    while (at < len && (text[at] == '^' || (skipBlanks && text[at] == ' ')))
        ++at;
    if (at >= len) return false;
    size_t take = std::min(static_cast<size_t>(width), len - at);
    const char* chunk = text + at;
    const void* mark = std::memchr(chunk, '^', take);
    if (mark) {
        // The "^" itself stays unread and is skipped by the next call, so several in a row make no
        // empty lines.
        take = static_cast<size_t>(static_cast<const char*>(mark) - chunk);
    } else if (at + take < len) {
        // a blank at the line's first place is no break point: the next line
        // would start there again
        size_t b = take;
        while (b > 1 && chunk[b - 1] != ' ')
            --b;
        // With no usable blank, `take` stays at the full width and a long word is cut there.
        if (b > 1) take = b - 1;
    }
    line.assign(chunk, take);
    at += take;
    return true;
}

int drawWrappedText(const char* text, int row, int width, int maxLines, int col, int skipLines,
                    bool countOnly, bool skipBlanks) {
    size_t at = 0;
    std::string line;
    int lines = 0;
    while (nextWrappedLine(text, width, skipBlanks, at, line)) {
        if (skipLines > 0) {
            --skipLines;
            continue;
        }
        // Counting ignores maxLines, so a caller can learn the full height of the text; skipped
        // lines are not in the result either way.
        if (!countOnly && lines >= maxLines) break;
        ++lines;
        if (countOnly) continue;
        drawText(col, row, line.c_str(), settings.forecolour, true, 0, 0, kMain);
        ++row;
    }
    return lines;
}
