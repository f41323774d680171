// The option window (UI state 5) and the page list of "Talvoren Config"
// (state 20): one list of items, each a label and a value stepped up and
// down, for the emulator's options of one game ("Game Config"), for its
// default options ("Default Config") and for the twelve configuration pages.
#pragma once

#include "frontend/display/textlayout.h"

#include <cstdint>

struct GameEntry;

enum ConfigPage : int {
    kPageMain,
    kPageDisplay,
    kPageColours,
    kPageScreenShots,
    kPageInformation,
    kPageSaver,
    kPageKeyboard,
    kPageJoystick,
    kPageMouse,
    kPageShiftKeys,
    kPageSounds,
    kPageFilters,
    kConfigPages
};
const char* configPageName(int page);

// ---- the items ----

// Builds a page's items into settingItems (first shown 0); returns the count.
int buildConfigPage(int page);
// The emulator's options as items: the game's own values when it has them,
// else the emulator's current values; reset values are the emulator's values.
int buildOptionItems(const GameEntry* game);
// The setting an item of the page shown edits (none for key rows and the
// emulator's options).
int32_t* itemSetting(int item);
// The value a page item writes into its setting: brought into the item's
// range by the same rules as values read from the settings file.
int32_t usableItemValue(int item);

// Editing rules: a step down below the minimum gives the maximum, a step up
// above the maximum the minimum; a reset gives the reset value.
void stepItemDown(SettingItem& item);
void stepItemUp(SettingItem& item);
void resetItem(SettingItem& item);
// Whether any item's value differs from its reset value.
bool itemsDifferFromReset();

// What the option window shows: its target (OptionTarget of
// frontend/state/screens.h), the page, the selected item.
struct OptionWindowState {
    int page = kPageMain;
    int selected = 0;
    int game = 0; // the view index of "Game Config"
};
extern OptionWindowState optionWindow;
// The page list's selection.
extern int configPageSelected;

// One pass of the option window's input with the actions of the pass: the
// selection kept visible, then a step, a reset, a reset of all or a move.
// Returns whether a value changed.
bool editOptionWindow(const uint8_t* actions);
// The rows the option window shows: the items, at most listRows - 1.
int optionWindowRows();

// A setting that decides which items a page has changed (mouse type,
// joystick type, the shift keys, the video mode): the page is built again
// when it is the one shown. Values stepped but not yet stored (key rows)
// are kept.
void configPageSettingChanged(int page);

// ---- the page list's snapshot ----

constexpr int kFilterItems = 30;
struct ConfigSnapshot {
    int32_t mergedroms, unknowns, romless, customneo, customvector, capitalise, filtersactive,
        customiscopy;
    int32_t filters[kFilterItems];
    int32_t arcadeonly, hidemature; // the view changes, not the catalogue
};
ConfigSnapshot takeConfigSnapshot();
// A change from `before` to `now` that asks for the catalogue to be built again.
bool catalogueChangeBetween(const ConfigSnapshot& before, const ConfigSnapshot& now);

// ---- the UI states ----

// Closing the option window: the values go where the target keeps them.
void closeOptionWindow();
// Closing the page list: the emulator's items back, the catalogue rebuilt
// when a value it depends on changed, then the control menu.
void closeConfigPages();
// The rows of states 5 and 20.
void registerConfigScreens();
