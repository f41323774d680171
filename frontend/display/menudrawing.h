// The popup menus as they are drawn: the control menu (its entries depend
// on the emulator), the emulator menu and the two custom-list menus, with
// the selections they keep between passes. What their entries do is the
// browse loop's (frontend/startup/menuactions.h); the screens drawn over the
// control menu draw it behind them from here.
#pragma once

// The control menu's entries, in the order the menu shows them.
enum ControlEntry : int {
    kEntryGameConfig,
    kEntryGameInfo,  // MAME only
    kEntryCheckRoms, // MAME only
    kEntryEmuInfo,
    kEntryMoveToList,
    kEntryDisplayList,
    kEntryDefaultConfig,
    kEntryTalvorenConfig,
    kEntryUpdateNames, // other emulators only
    kEntryFileMenu,
    kEntryCentreScreen,
    kEntryTestPatterns,
    kEntryDosShell,
    kEntryChangeEmu,
    kEntryExit,
    kControlEntries
};
const char* controlEntryName(ControlEntry entry);
// The entries shown for MAME (14) or another emulator (13); returns the count.
int controlMenuEntries(bool mame, ControlEntry out[kControlEntries]);
// The entry under the cursor, the hidden ones skipped; kControlEntries
// when the cursor is outside the menu.
ControlEntry controlMenuEntryAt(int selected, bool mame);
// The colour an entry is drawn in: the entries that need a game are
// `discolour` with an empty view.
int controlEntryColour(ControlEntry entry, bool emptyView);

// The selections of the menus, kept between passes.
struct MenuSelections {
    int control = 0;       // the control menu's entry
    int emulator = 0;      // the emulator menu's slot
    int emulatorFirst = 0; // its first shown slot
    int customList = 0;    // the custom list under the custom-list menus' cursor
};
extern MenuSelections menuSelections;

// The emulator menu's rows: the emulators, at most the main list's rows
// less 6.
int emulatorMenuRows();
// The first slot shown so that slot e is visible when the menu opens.
int emulatorMenuFirstShown(int e);
// The games of a custom list, as the custom-list menus count them (with
// copies on, every list has all of them).
int customListGames(int list);

void drawControlMenu(bool opening);
void drawEmulatorMenu(bool opening);
// "Display Custom List" (13), or "Game is in List:" (14) with gameList.
void drawCustomListMenu(bool gameList, bool opening);
// Its entries: the eight lists, and for the choice (13) "Most Played" and
// "Recently Played" after them, then for MAME with categories "Category",
// which opens the category menu.
int customListMenuEntries(bool gameList);
constexpr int kCustomListCategoryEntry = 10; // after the lists and the two history views
bool customListHasCategories();
