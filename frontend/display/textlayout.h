// Lists and text inside windows: the list cursor and its movement rule, the
// rows of the main game list and of the settings list, shortened tails and
// word-wrapped text.
#pragma once

#include <cstdint>
#include <string>

// Moves the selection s of a list of n entries, f shown first, v rows
// visible, by the direction actions (player 1 or 2) of the 25 action states
// (the keyboard's actionStates when none are given). Outside the main list
// the selection then stays inside the list and on a shown row. Returns
// whether s changed.
bool moveListCursor(int& selected, int count, int& firstShown, int visible,
                    const uint8_t* actions = nullptr);

// The last whole words of text that fit in n characters; trailing blanks
// of the text remain. Empty for n <= 0 or a blank text.
std::string fitTail(const char* text, int n);

// The text of a main-list row: the description to `width` characters, a
// colon's head whole and its tail shortened, padded with blanks.
std::string gameRowText(const char* description, int width);
// Draws the visible rows of the main list from row 2; returns the next free row.
int drawGameRows();

// One item of the settings list (the option window).
struct SettingItem {
    char label[17];
    int kind; // 1 choice, 0 number; option-menu kinds 2 ".00", 5 two decimals, 6 switch
    int minimum, maximum;
    int textOffset; // added to the value to find a choice's option text
    int resetValue; // the value it is reset to and compared with
    int16_t value;
};
constexpr int kMaxSettingItems = 65;
extern SettingItem settingItems[kMaxSettingItems];
extern int settingItemCount;
extern int settingFirstShown; // first item shown
// The value text of an item.
std::string settingValueText(const SettingItem& item);
// Draws the shown items from row 2: as many as there are, at most the main
// list's rows less one (the option window's rows).
void drawSettingRows(int labelWidth);

// Breaks off the line of text that starts at `at`: "^" ends a line, a line
// that does not hold the rest ends before its last blank. Leading "^" (and,
// with skipBlanks, blanks) are skipped first. Returns false when the text is
// used up; otherwise `line` is the line and `at` moves past it.
bool nextWrappedLine(const char* text, int width, bool skipBlanks, size_t& at, std::string& line);
// Draws text one line per row from (col, row); returns the lines counted.
// The first skipLines lines are passed over; countOnly draws nothing.
int drawWrappedText(const char* text, int row, int width, int maxLines, int col, int skipLines,
                    bool countOnly, bool skipBlanks);
