/*
 * Runs the list of configuration pages and the window in which items are stepped, a window that
 * also edits the emulator's options for one game or as defaults. A page is built into the shared
 * settingItems, with itemRefs telling for each index what the item edits. A step on a page writes
 * its setting at once, key rows wait until the window closes, and emulator options are stored by
 * closeOptionWindow. The page list saves the emulator's items and a snapshot of the settings when
 * it opens; on closing it puts the items back and compares snapshots to see whether the game list
 * or just its view must be loaded again.
 */
#include "frontend/startup/configpages.h"

#include "common/text.h"
#include "frontend/catalogue/catalogue.h"
#include "frontend/catalogue/rebuild.h"
#include "frontend/display/menudrawing.h"
#include "frontend/display/surface.h"
#include "frontend/display/windows.h"
#include "frontend/emulators/emulators.h"
#include "frontend/emulators/options.h"
#include "frontend/input/joystick.h"
#include "frontend/input/keyboard.h"
#include "frontend/launch/reload.h"
#include "frontend/settings/log.h"
#include "frontend/settings/settings.h"
#include "frontend/startup/keyrows.h"
#include "frontend/startup/startup.h"
#include "frontend/state/browse.h"
#include "frontend/state/screens.h"
#include "frontend/state/state.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

OptionWindowState optionWindow;
int configPageSelected = 0;

namespace {

constexpr int kMain = 1;

const char* const kPageNames[kConfigPages] = {
    "Main",     "Display",      "Colours", "Screen Shots", "Information", "Screen Saver",
    "Keyboard", "Joystick/pad", "Mouse",   "Shift Keys",   "Sounds",      "Filters"};

// What an item of the shown list edits besides its own value: a setting
// (written at once), a row of a key page (stored when the page closes), or
// nothing (the emulator's options).
struct ItemRef {
    // Points at the live variable, in the settings or in the current emulator's definition. It is
    // null for plain key rows and for emulator options.
    int32_t* setting = nullptr;
    // The row's index in the array the key code gave out, or -1. The joystick type is the one item
    // with both a setting and a row.
    int keyRow = -1;
    bool yesNo = false; // memory 0 yes, anything else no
};
// Runs parallel to settingItems: entry i belongs to item i, so whatever refills the one must
// refill or clear the other.
ItemRef itemRefs[kMaxSettingItems];

// What the items of the shown page were stepped to and reset to, kept over
// the rebuilds of the page while it stays open.
struct KeptItem {
    // Identifies the item by what it edits, since its index can change when the page is rebuilt
    // with more or fewer items.
    ItemRef ref;
    int16_t value;
    int resetValue;
};
std::vector<KeptItem> keptItems;

// Settings are matched by address and key rows by index. A setting does not match a plain key row,
// and two items with neither do not match each other, because -1 fails the test.
bool sameItem(const ItemRef& a, const ItemRef& b) {
    if (a.setting || b.setting) return a.setting == b.setting;
    return a.keyRow >= 0 && a.keyRow == b.keyRow;
}

// The emulator's item list while the page list is open.
SettingItem savedItems[kMaxSettingItems];
// Building a page overwrites settingItems, so the list is parked here when the page list opens and
// copied back when it closes.
int savedItemCount = 0;
ConfigSnapshot snapshot{};

PopupWindow optionWindowFrame, pageListWindow;
// A variable because registerWindow takes a pointer to the count.
int pageCount = kConfigPages;

// A yes/no item shows option texts 0 and 1 of the emulator's option menu
// ("yes", "no"); without them, texts of its own.
int yesNoTextOffset() {
    return textValueCount >= 2 ? 0 : kBaseYesNo;
}

// Items hold 16 bits while settings hold 32. A value outside is held at the limit, so 40000
// becomes 32767 and does not wrap to a negative number.
int16_t toItemValue(int64_t v) {
    return static_cast<int16_t>(std::clamp<int64_t>(v, INT16_MIN, INT16_MAX));
}

// The memory value a setting holds after setDefaults.
int32_t settingDefault(const int32_t* var) {
    // The table's default is turned into the value in memory: a negated default of 0 gives 1, and
    // a default of 2 with a base of 10 gives 12. A setting that is not found gives its present
    // value, so a reset changes nothing.
    for (const NumberSetting& r : numberSettings)
        if (r.var == var && !r.isByte) return r.negate ? (r.def == 0 ? 1 : 0) : r.def + r.base;
    return *var;
}

// Appends items to the page being built. `n` is the next free index, used for the item and its
// ItemRef alike, so the order of the calls is the order on screen.
struct PageBuilder {
    int n = 0;
    int add(const char* label, int kind, int minimum, int maximum, int textOffset,
            const ItemRef& ref) {
        // A full list refuses the item with -1, and the callers then leave its value unset.
        if (n >= kMaxSettingItems) return -1;
        SettingItem& it = settingItems[n];
        txt::copyText(it.label, sizeof it.label, label);
        it.kind = kind;
        it.minimum = minimum;
        it.maximum = maximum;
        it.textOffset = textOffset;
        itemRefs[n] = ref;
        return n++;
    }
    // An item of a setting: its value as the program uses it, which is also
    // what it is reset to (the filters: their defaults).
    void setting(const char* label, int kind, int minimum, int maximum, int textOffset,
                 int32_t& var, bool yesNo, bool resetToDefault) {
        ItemRef ref;
        ref.setting = &var;
        ref.yesNo = yesNo;
        int i = add(label, kind, minimum, maximum, textOffset, ref);
        if (i < 0) return;
        // The raw value has to be in the item first, because usableItemValue reads it from there,
        // together with the range and the reference that add has stored. A volume of 99 in a range
        // of 0 to 15 is then shown as 15.
        settingItems[i].value = toItemValue(var);
        settingItems[i].value = toItemValue(usableItemValue(i));
        // The setting itself is not touched by building. A corrected value reaches it when the
        // item is next changed in editOptionWindow.
        int32_t reset = resetToDefault ? settingDefault(&var) : settingItems[i].value;
        settingItems[i].resetValue = reset;
    }
    void number(const char* label, int32_t& var, int minimum, int maximum, bool def = false) {
        setting(label, 0, minimum, maximum, 0, var, false, def);
    }
    // A setting with an option base: its memory value is the option text.
    void choice(const char* label, int32_t& var, int first, int last) {
        setting(label, 1, first, last, 0, var, false, false);
    }
    void yesNo(const char* label, int32_t& var, bool def = false) {
        setting(label, 1, 0, 1, yesNoTextOffset(), var, true, def);
    }
    // The value lives in the item alone until storeKeyPage collects it, and `index` is what lets
    // it find its place in the array again.
    void keyRow(const KeyConfigRow& row, int index) {
        ItemRef ref;
        ref.keyRow = index;
        int i = add(row.label, 1, row.minimum, row.maximum, row.textOffset, ref);
        if (i < 0) return;
        settingItems[i].value = toItemValue(std::clamp(row.value, row.minimum, row.maximum));
        settingItems[i].resetValue = settingItems[i].value;
    }
};

// The 30 filter settings of custom list L, in the order of the page.
void filterSettings(int L, int32_t* out[kFilterItems]) {
    // The order is a contract: buildFilters picks entries by number, such as 4 for the first year
    // and 28 for the fewest slots, and takeConfigSnapshot copies them in the same order. L is not
    // checked here, so callers pass it through usableLastcustom.
    Settings& s = settings;
    int32_t* list[kFilterItems] = {
        &s.horizontal[L], &s.vertical[L],    &s.vector[L],      &s.raster[L],     &s.minyear[L],
        &s.maxyear[L],    &s.minfiltplay[L], &s.maxfiltplay[L], &s.minbuttons[L], &s.maxbuttons[L],
        &s.joy2way[L],    &s.joy4way[L],     &s.joy8way[L],     &s.dbljoy2way[L], &s.dbljoy4way[L],
        &s.dbljoy8way[L], &s.paddle[L],      &s.dial[L],        &s.trackball[L],  &s.stick[L],
        &s.mindepth[L],   &s.maxdepth[L],    &s.minxres[L],     &s.maxxres[L],    &s.minyres[L],
        &s.maxyres[L],    &s.minfreq[L],     &s.maxfreq[L],     &s.minslots[L],   &s.maxslots[L]};
    std::copy(std::begin(list), std::end(list), out);
}

void buildMain(PageBuilder& b) {
    Settings& s = settings;
    b.yesNo("Skip Nag Scrns", s.skipnag);
    b.yesNo("Cocktail mode", s.cocktailmode);
    b.number("Cocktail delay", s.cocktaildelay, 0, 50);
    b.yesNo("Diagonals", s.diagonals);
    for (int i = 0; i < 3; ++i) {
        char label[17];
        std::snprintf(label, sizeof label, "Button %d", i + 1);
        b.yesNo(label, s.button[i]);
    }
    if (currentSlot() == kMameSlot) {
        const EmulatorDef& e = currentEmulator();
        // The list names belong to the emulator, so the texts are written anew at each build. An
        // empty name of list 0 becomes "Standard"; other empty names stay empty.
        for (int i = 0; i < kCustomLists; ++i)
            std::snprintf(optionTexts[kBaseCustomList + i], kOptionTextSize, "%s",
                          e.customListNames[i][0] || i != 0 ? e.customListNames[i] : "Standard");
        // Entry 8 comes after the list names and means no list at all. catalogueChangeBetween
        // relies on the same number.
        std::snprintf(optionTexts[kBaseCustomList + 8], kOptionTextSize, "Don't Move");
        b.choice("NeoGeo C.List", s.customneo, kBaseCustomList, kBaseCustomList + 8);
        b.choice("Vector C.List", s.customvector, kBaseCustomList, kBaseCustomList + 8);
    }
    b.yesNo("Quick Start", s.instantstart);
    if (currentSlot() == kMameSlot) b.yesNo("ROMless Games", s.romless);
    b.yesNo("Auto Disable", s.autodisable);
    b.choice("Auto Rotate", s.autorotate, kBaseAutorotate, kBaseAutorotate + 2);
    b.yesNo("Easy Center", s.easycenter);
    b.yesNo("Use CRC32's", s.CRCSearch);
    b.choice("Run last game", s.startlastgame, kBaseStartlastgame, kBaseStartlastgame + 2);
    b.choice("FileMenu Drive", s.filedrive, kBaseFiledrive, kBaseFiledrive + 25);
    b.yesNo("Lock Exit", s.lockexit);
    b.yesNo("Letter Jump", s.letterjump);
}

void buildDisplay(PageBuilder& b) {
    Settings& s = settings;
    const TextGeometry& g = textGeometry;
    // yes means 320x200, so the choice's memory value is the one of `640x480`
    if (startup.extensionDisplayMode == 0 || startup.svgaFlag != 0)
        b.yesNo("320x200 mode", s.vga640x480);
    // Read after the item above was added, and 0 stands for yes to 320x200. Font Size and
    // Scanlines depend on it, so one or the other is on the page but not both.
    const bool hires = s.vga640x480 != 0;
    if (hires) b.choice("Font Size", s.fontsize, kBaseFontsize, kBaseFontsize + 3);
    b.number("Font Shadow", s.fontshadow, 0, 2);
    // With 80 columns the range is 24 to 78. The inner 24 keeps the maximum from dropping below
    // the minimum on a narrow screen.
    if (g.widthSetting) b.number("Main Width", *g.widthSetting, 24, std::max(g.textCols - 2, 24));
    if (startup.extensionDisplayMode == 1) {
        b.number("H.Timing", s.arcade_h, 100, 120);
        b.number("V.Timing", s.arcade_v, 0, 60);
    }
    b.number("Transparency", s.transparent, 0, 100);
    b.yesNo("Flip X", s.flipx);
    b.yesNo("Flip Y", s.flipy);
    if (!hires) b.yesNo("Scanlines", s.scanlines);
    b.yesNo("Explode Window", s.explodewin);
    b.yesNo("Wrap Cursor", s.wrapcursor);
}

void buildColours(PageBuilder& b) {
    Settings& s = settings;
    b.choice("Scheme", s.scheme, kBaseScheme, kBaseScheme + 3);
    b.number("Forecolour", s.forecolour, 0, 15);
    b.number("Extra Colour", s.extracolour, 0, 15);
    b.number("Cursor Colour", s.cursorcolour, 0, 15);
    b.number("Clone Colour", s.clonecolour, 0, 15);
    b.number("Disable Colour", s.discolour, 0, 15);
}

void buildScreenShots(PageBuilder& b) {
    Settings& s = settings;
    b.yesNo("Rotate BD", s.rotatepic);
    b.yesNo("S.Shot on run", s.uselastshot);
    b.yesNo("S.Shot on move", s.showshot);
    b.choice("S.S. dir: move", s.altssonmove, kBaseAltShot, kBaseAltShot + 2);
    b.choice("S.S. dir: run", s.altssonrun, kBaseAltShot, kBaseAltShot + 2);
    b.choice("S.S. dir: info", s.altssoninfo, kBaseAltShot, kBaseAltShot + 2);
    b.yesNo("Scale S.S up", s.scaletofit);
    b.choice("S.S Position", s.shotposition, kBaseShotposition, kBaseShotposition + 3);
    b.choice("Screen Tint", s.screentint, kBaseScreentint, kBaseScreentint + 4);
    b.number("Make S.S. secs", s.snapseconds, 5, 240);
}

void buildInformation(PageBuilder& b) {
    Settings& s = settings;
    // A reference, not a copy: the "Trap Errors" item keeps a pointer to this definition's own
    // field.
    EmulatorDef& e = currentEmulator();
    const int slot = currentSlot();
    b.choice("Information", s.information, kBaseInformation, kBaseInformation + 4);
    if (e.mergedroms == 1) b.yesNo("Merged ROMs", s.mergedroms[slot]);
    b.yesNo("C.List is Copy", s.customiscopy[slot]);
    if (slot == kMameSlot) b.yesNo("Filters Active", s.filtersactive);
    b.yesNo("Unknowns", s.unknowns);
    b.yesNo("Show Command", s.showcommand);
    b.yesNo("Trap Errors", e.redirect); // MAME's is `redirectmame`
    b.yesNo("Hide Warnings", s.hidewarns);
    b.yesNo("Show 'Run' dlg", s.showrundialog);
    b.choice("Capitalise", s.capitalise, kBaseCapitalise, kBaseCapitalise + 3);
}

void buildSaver(PageBuilder& b) {
    Settings& s = settings;
    const bool mame = currentSlot() == kMameSlot;
    // the jukebox plays MAME's games only
    b.choice("Saver Type", s.savertype, kBaseSavertype, kBaseSavertype + (mame ? 11 : 10));
    b.number("Saver Time", s.savertime, 0, 360);
    b.choice("Shot Type", s.sstype, kBaseSstype, kBaseSstype + 2);
    b.number("Shot delay", s.shotdelay, 0, 360);
    if (mame) b.number("JBox Delay", s.jukedelay, 0, 255);
}

void buildKeyboard(PageBuilder& b) {
    b.number("Auto Repeat", settings.autorepeat, 0, 100);
    KeyConfigRow rows[kKeyConfigRowsMax];
    // The index passed with each row is its place in this array. "Auto Repeat" above has no row
    // index, so it is passed over when the keys are collected.
    int n = actionKeyRows(rows);
    for (int i = 0; i < n; ++i)
        b.keyRow(rows[i], i);
}

void buildJoystick(PageBuilder& b) {
    KeyConfigRow rows[kKeyConfigRowsMax];
    int n = joystickRows(rows);
    // the type is a setting (the page follows it at once), the rest are
    // stored when the page closes
    b.choice("Joy Type", settings.joytype, 0, 7);
    if (b.n > 0) {
        // The type item was just added as a setting. It also takes the texts and the index of row
        // 0, so collectKeyRows finds a complete array although the loop below starts at 1.
        SettingItem& type = settingItems[b.n - 1];
        type.textOffset = rows[0].textOffset;
        itemRefs[b.n - 1].keyRow = 0;
    }
    for (int i = 1; i < n; ++i)
        b.keyRow(rows[i], i);
}

void buildMouse(PageBuilder& b) {
    Settings& s = settings;
    b.choice("Mouse Type", s.mousetype, kBaseMousetype, kBaseMousetype + 3);
    // Counted from the first text: 0 ends the page after "Mouse Type", 1 has trails and two
    // sensitivities, and 2 and 3 share one sensitivity under different labels.
    const int type = s.mousetype - kBaseMousetype;
    if (type < 1 || type > 3) return;
    if (type == 1) b.yesNo("Mouse Trails", s.mousetrails);
    b.number("Double Click", s.dblclick, 0, 20);
    b.yesNo("Swap Buttons", s.swapmouse);
    if (type == 1) {
        b.number("Mouse X Sens.", s.mousesensx, 50, 200);
        b.number("Mouse Y Sens.", s.mousesensy, 50, 200);
    } else {
        b.number(type == 2 ? "Trac Sens." : "Spin Sens.", s.tracksens, -64, 64);
    }
}

void buildShiftKeys(PageBuilder& b) {
    Settings& s = settings;
    b.yesNo("Start1+2=Esc", s.start12esc);
    b.yesNo("Shift/Remap On", s.shifton);
    // With shifting off the page ends here without key rows, so closing it finds none to store and
    // leaves the saved ones as they are.
    if (!isYes(s.shifton)) return;
    // 1 and 2 show "Start 1" and "Start 2"
    b.setting("Shift Key", 1, 1, 2, kBaseShiftkey - 1, s.shiftkey, false, false);
    KeyConfigRow rows[kKeyConfigRowsMax];
    int n = shiftKeyRows(rows);
    for (int i = 0; i < n; ++i)
        b.keyRow(rows[i], i);
}

void buildSounds(PageBuilder& b) {
    Settings& s = settings;
    b.number("Overall Volume", s.soundvol, 0, 15);
    b.number("StartUp Volume", s.startupvol, 0, 15);
    b.number("StartUp Pitch", s.startupfreq, 0, 100);
    b.number("Exit Volume", s.shutdownvol, 0, 15);
    b.number("Exit Pitch", s.shutdownfreq, 0, 100);
    b.number("Window Volume", s.windowvol, 0, 15);
    b.number("Window Pitch", s.windowfreq, 0, 100);
    b.number("Error Volume", s.errorvol, 0, 15);
    b.number("Error Pitch", s.errorfreq, 0, 100);
    b.number("Saver Volume", s.savervol, 0, 15);
    b.number("Saver Pitch", s.saverfreq, 0, 100);
    b.number("Launch Volume", s.gamevol, 0, 15);
    b.number("Launch Pitch", s.gamefreq, 0, 100);
}

void buildFilters(PageBuilder& b) {
    int32_t* f[kFilterItems];
    // The page edits the filters of the list last used with this emulator. takeConfigSnapshot
    // picks its list in the same way, which is how a change made here is noticed.
    filterSettings(usableLastcustom(currentSlot()), f);
    const char* const yesNoLabels[] = {"Horizontal", "Vertical", "Vector", "Raster"};
    for (int i = 0; i < 4; ++i)
        b.yesNo(yesNoLabels[i], *f[i], true);
    // The numbers are positions in filterSettings. The final true makes a reset go to the default
    // and not to the value found when the page was opened.
    b.number("Min Year", *f[4], 1970, 2010, true);
    b.number("Max Year", *f[5], 1970, 2010, true);
    b.number("Min Players", *f[6], 1, 8, true);
    b.number("Max Players", *f[7], 1, 8, true);
    b.number("Min Buttons", *f[8], 0, 10, true);
    b.number("Max Buttons", *f[9], 0, 10, true);
    const char* const controls[] = {"2 Way Joy",    "4 Way Joy",    "8 Way Joy", "Double 2 Way",
                                    "Double 4 Way", "Double 8 Way", "Paddle",    "Dial",
                                    "Trackball",    "Stick"};
    for (int i = 0; i < 10; ++i)
        b.yesNo(controls[i], *f[10 + i], true);
    b.number("Min Col. Depth", *f[20], 0, 24, true);
    b.number("Max Col. Depth", *f[21], 0, 24, true);
    b.number("Min X Res.", *f[22], 0, 1280, true);
    b.number("Max X Res.", *f[23], 0, 1280, true);
    b.number("Min Y Res.", *f[24], 0, 1280, true);
    b.number("Max Y Res.", *f[25], 0, 1280, true);
    b.number("Min Frequency", *f[26], 30, 75, true);
    b.number("Max Frequency", *f[27], 30, 75, true);
    b.number("Min Coin", *f[28], 1, 4, true);
    b.number("Max Coin", *f[29], 1, 4, true);
    // what a cabinet does not play, for every list of MAME
    if (currentSlot() == kMameSlot) {
        b.yesNo("Arcade Only", settings.arcadeonly, true);
        b.yesNo("Hide Mature", settings.hidemature, true);
    }
}

bool runPressedThisPass(const uint8_t* actions) {
    return actions[runAction(settings.playercontrol)] != 0;
}

// The setting of a page item takes its new value.
void writeItemSetting(int i) {
    // Key rows and emulator options have no setting and are passed over. The value goes through
    // usableItemValue, so the setting receives one within its range.
    if (int32_t* s = itemRefs[i].setting) *s = usableItemValue(i);
}

// Keeps the selection inside the list and on a shown row.
void keepSelectionVisible() {
    // With 30 items, 10 rows and a first row of 0, selecting item 12 scrolls to 3, which makes it
    // the last row shown. An empty list gives 0 for both.
    const int n = settingItemCount, rows = std::max(optionWindowRows(), 1);
    int& s = optionWindow.selected;
    int& f = settingFirstShown;
    s = std::clamp(s, 0, std::max(n - 1, 0));
    if (s < f) f = s;
    if (s >= f + rows) f = s - rows + 1;
    f = std::clamp(f, 0, std::max(n - rows, 0));
}

// The key rows of the shown page, in their order, as the key code stores them.
int collectKeyRows(KeyConfigRow* rows) {
    // The result is the highest row index plus 1 and not the number of items seen, so the callers
    // can compare it with the number of rows they expect.
    int n = 0;
    for (int i = 0; i < settingItemCount; ++i) {
        int k = itemRefs[i].keyRow;
        // Skips items that are no key row, and keeps the index inside the caller's array of
        // kKeyConfigRowsMax.
        if (k < 0 || k >= kKeyConfigRowsMax) continue;
        KeyConfigRow& r = rows[k];
        txt::copyText(r.label, sizeof r.label, settingItems[i].label);
        r.minimum = settingItems[i].minimum;
        r.maximum = settingItems[i].maximum;
        r.textOffset = settingItems[i].textOffset;
        r.value = settingItems[i].value;
        n = std::max(n, k + 1);
    }
    return n;
}

void storeKeyPage() {
    KeyConfigRow rows[kKeyConfigRowsMax];
    int n = collectKeyRows(rows);
    switch (optionWindow.page) {
    case kPageKeyboard: {
        // The keys are stored as a full set or not at all; a page that had no room for every row
        // must not overwrite the saved ones.
        if (n != kKeyActions) return;
        int refused = saveActionKeyRows(rows);
        if (refused > 0) {
            char line[32];
            std::snprintf(line, sizeof line, "not all None: %d Kept", refused);
            showMessage("Run, Close, Up and Down", line);
        }
        return;
    }
    case kPageJoystick:
        saveJoystickRows(rows, n);
        // once, now: not at every type the owner stepped through. The None
        // of a device this run did not find, left as it was, is no choice:
        // the owner's type stays for the next start.
        if (settings.joytype != 0 || ownersJoytype() == 0) detectJoystick();
        return;
    case kPageShiftKeys:
        // No rows are found when shifting is off, and then nothing is saved.
        if (n == kShiftKeys) saveShiftKeyRows(rows);
        return;
    default:
        return;
    }
}

// The text stays in the caller's buffer, so the returned pointer is good for as long as that
// string lives unchanged.
const char* windowTitle(std::string& buffer) {
    switch (optionWindowTarget) {
    case kOptionsOfGame:
        if (optionWindow.game >= 0 && optionWindow.game < catalogueCount)
            buffer = std::string(gameCatalogue[optionWindow.game].description) + " Config";
        else
            buffer = "Config";
        break;
    case kOptionsDefault:
        buffer = "Default Config";
        break;
    default:
        buffer = configPageName(optionWindow.page);
        break;
    }
    return buffer.c_str();
}

// ---- the UI states ----

void openOptionWindow() {
    // Kept values are for rebuilds within one visit. Left over from an earlier visit, they would
    // replace the key rows as now stored.
    keptItems.clear();
    optionWindow.selected = 0;
    settingFirstShown = 0;
    browse.buttonsRepeat = false;
    switch (optionWindowTarget) {
    case kOptionsOfGame: {
        // Fixed for as long as the window is open: editing, the title and the storing at the close
        // use this index and not the menu's.
        optionWindow.game = browse.controlMenuGame;
        // An index outside the catalogue still opens the window, showing the default values. The
        // same range test in the edit and the close then keeps them from touching a record.
        bool valid = optionWindow.game >= 0 && optionWindow.game < catalogueCount;
        buildOptionItems(valid ? &gameCatalogue[optionWindow.game] : nullptr);
        break;
    }
    case kOptionsDefault:
        buildOptionItems(nullptr);
        break;
    default:
        buildConfigPage(optionWindow.page);
        break;
    }
}

void drawOptionWindowState() {
    drawControlMenu(false);
    PopupWindow& w = optionWindowFrame;
    const int count = settingItemCount, rows = optionWindowRows();
    setWindowRect(w, 3, 0, 27, rows, 0, 5);
    coverTextColumns(w, 29);
    w.firstRowY = rowPixelY(2);
    w.pointerHandler = listPointerHandler;
    w.firstShown = &settingFirstShown;
    w.visibleRows = rows;
    registerWindow(w, &optionWindow.selected, &settingItemCount);
    std::string title;
    windowTitle(title);
    // the title stands in the window's top frame, before its close box
    size_t room = static_cast<size_t>(std::max(windowWidth(w) - 4, 0));
    if (title.size() > room) title.resize(room);
    drawWindow(w, currentScheme.windowColour, true, browse.opening, title.c_str());
    // Done before the two bars are drawn, because they use the selection and the first row that
    // this may correct.
    keepSelectionVisible();
    if (count > rows) drawScrollBar(w, &optionWindow.selected, count, 0);
    if (count > 0) drawCursorBar(optionWindow.selected, settingFirstShown, 24, 4, 2);
    drawSettingRows(optionWindowTarget == kOptionsOfPage ? 14 : 13);
    drawTextCentred(rows + 2, kFooterClose, settings.extracolour, 3, 27, true, 0, 0, kMain);
}

void optionWindowHandler() {
    editOptionWindow(browse.actions);
}

void openConfigPagesState() {
    configPageSelected = 0;
    // once for the whole visit: every change made while the list is open counts
    snapshot = takeConfigSnapshot();
    // The whole array is copied, whatever the count, so closeConfigPages can put it back with one
    // equal copy.
    std::copy(settingItems, settingItems + kMaxSettingItems, savedItems);
    savedItemCount = settingItemCount;
}

void drawConfigPagesState() {
    drawControlMenu(false);
    PopupWindow& w = pageListWindow;
    setWindowRect(w, 3, 5, 21, kConfigPages + 6, 0, 0);
    coverTextColumns(w, 23);
    // The cursor bar and the names below start at row 7 too. All three must move together, or the
    // pointer would pick another page than the one under it.
    w.firstRowY = rowPixelY(7);
    w.pointerHandler = listPointerHandler;
    pageCount = kConfigPages;
    registerWindow(w, &configPageSelected, &pageCount);
    drawWindow(w, currentScheme.windowColour, true, browse.opening, "Config Sub Menu");
    configPageSelected = std::clamp(configPageSelected, 0, kConfigPages - 1);
    drawCursorBar(configPageSelected, 0, 19, 4, 7);
    for (int p = 0; p < kConfigPages; ++p)
        drawText(4, 7 + p, kPageNames[p], settings.forecolour, true, 0, 0, kMain);
    drawTextCentred(5 + kConfigPages + 6 - 2, kFooterClose, settings.extracolour, 3, 21, true, 0, 0,
                    kMain);
}

void configPagesHandler() {
    // The window is tall enough for all pages, so the scroll position is needed for the call and
    // then thrown away.
    int first = 0;
    moveListCursor(configPageSelected, kConfigPages, first, kConfigPages, browse.actions);
    if (!runPressedThisPass(browse.actions)) return;
    // Target and page are set before the state is entered, because openOptionWindow reads them to
    // decide what to build.
    optionWindowTarget = kOptionsOfPage;
    optionWindow.page = configPageSelected;
    enterState(kStateOptionWindow);
}

} // namespace

const char* configPageName(int page) {
    return page >= 0 && page < kConfigPages ? kPageNames[page] : "";
}

// Every reference is cleared first, so no pointer of an earlier page survives behind a shorter
// one. Settings are read afresh and key rows come as the key code has them, so unsaved steps are
// lost unless the caller restores them, as configPageSettingChanged does. The scroll position goes
// back to 0, and an unknown page gives an empty list.
int buildConfigPage(int page) {
    for (ItemRef& r : itemRefs)
        r = ItemRef();
    PageBuilder b;
    switch (page) {
    case kPageMain:
        buildMain(b);
        break;
    case kPageDisplay:
        buildDisplay(b);
        break;
    case kPageColours:
        buildColours(b);
        break;
    case kPageScreenShots:
        buildScreenShots(b);
        break;
    case kPageInformation:
        buildInformation(b);
        break;
    case kPageSaver:
        buildSaver(b);
        break;
    case kPageKeyboard:
        buildKeyboard(b);
        break;
    case kPageJoystick:
        buildJoystick(b);
        break;
    case kPageMouse:
        buildMouse(b);
        break;
    case kPageShiftKeys:
        buildShiftKeys(b);
        break;
    case kPageSounds:
        buildSounds(b);
        break;
    case kPageFilters:
        buildFilters(b);
        break;
    default:
        break;
    }
    settingItemCount = b.n;
    settingFirstShown = 0;
    return b.n;
}

// Shows the game's own values if it has them, otherwise the defaults, which null gives too. The
// references stay empty, so stepping these items does not write to the settings.
int buildOptionItems(const GameEntry* game) {
    for (ItemRef& r : itemRefs)
        r = ItemRef();
    int n = std::min(optionCount, kMaxSettingItems);
    for (int i = 0; i < n; ++i) {
        const OptionEntry& o = options[i];
        SettingItem& it = settingItems[i];
        txt::copyText(it.label, sizeof it.label, o.key);
        // The types 1, 2, 5 and 6 are also item kinds and pass through; other types are handled as
        // kind 0.
        switch (o.type) {
        case 1:
        case 2:
        case 5:
        case 6:
            it.kind = o.type;
            break;
        default:
            it.kind = 0;
            break;
        }
        it.minimum = std::clamp<int32_t>(o.min, INT16_MIN, INT16_MAX);
        // An option whose maximum lies below its minimum is held to the minimum: 5 and 0 become 5
        // to 5. std::clamp below needs bounds in this order.
        it.maximum = std::clamp<int32_t>(std::max(o.min, o.max), INT16_MIN, INT16_MAX);
        it.textOffset = 0;
        // The default is the reset value even when the game has values of its own. That is how
        // itemsDifferFromReset can tell whether the game still departs from the defaults.
        it.resetValue = o.value;
        // a record's values come from a file: kept to the option's range
        int v = game && game->ownOptions ? game->optionValues[i] : o.value;
        it.value = static_cast<int16_t>(std::clamp(v, it.minimum, it.maximum));
    }
    settingItemCount = n;
    settingFirstShown = 0;
    return n;
}

int32_t* itemSetting(int item) {
    return item >= 0 && item < kMaxSettingItems ? itemRefs[item].setting : nullptr;
}

// Gives the value a setting may hold without changing the item. The yes/no test comes first, so
// any value but 0 becomes 1; mouse sensitivity has its own rule, and plain numbers are held to the
// range.
int32_t usableItemValue(int i) {
    if (i < 0 || i >= kMaxSettingItems) return 0;
    const SettingItem& it = settingItems[i];
    const ItemRef& ref = itemRefs[i];
    int32_t v = it.value;
    if (ref.yesNo) return v == 0 ? 0 : 1;
    if (ref.setting == &settings.mousesensx || ref.setting == &settings.mousesensy)
        return usableMousesens(v);
    // a choice outside its list is its first text, as the settings' users read it
    if (it.kind == 1) return it.minimum + usableOption(v, it.minimum, it.maximum - it.minimum + 1);
    return std::clamp<int32_t>(v, it.minimum, it.maximum);
}

// Goes round at the end: in a range of 0 to 15, a step down from 0 gives 15. The sum is done in an
// int, so the lowest 16-bit value can be stepped as well.
void stepItemDown(SettingItem& it) {
    int v = it.value - 1;
    it.value = static_cast<int16_t>(v < it.minimum ? it.maximum : v);
}

// The other way round: 15 goes to 0. Where minimum and maximum are equal the value stays.
void stepItemUp(SettingItem& it) {
    int v = it.value + 1;
    it.value = static_cast<int16_t>(v > it.maximum ? it.minimum : v);
}

void resetItem(SettingItem& it) {
    it.value = toItemValue(it.resetValue);
}

bool itemsDifferFromReset() {
    for (int i = 0; i < settingItemCount; ++i)
        if (settingItems[i].value != settingItems[i].resetValue) return true;
    return false;
}

// With listRows at 20, 30 items show 19 rows and 5 items show 5. An empty list gives 0, which
// keepSelectionVisible raises to 1 for its own sums.
int optionWindowRows() {
    return std::clamp(settingItemCount, 0, std::max(listRows - 1, 1));
}

// Takes one action a call, the first that applies: step down, step up, reset one, reset all, or
// else move the cursor. What changed is found by comparing values from before and after, and the
// result tells whether anything did.
bool editOptionWindow(const uint8_t* a) {
    const int n = settingItemCount;
    if (n <= 0) {
        // nothing to step: the buttons do nothing
        optionWindow.selected = settingFirstShown = 0;
        browse.buttonsRepeat = false;
        return false;
    }
    keepSelectionVisible();
    // All values are remembered, since a reset of the whole list can change many at once.
    int16_t before[kMaxSettingItems];
    for (int i = 0; i < n; ++i)
        before[i] = settingItems[i].value;
    SettingItem& it = settingItems[optionWindow.selected];
    if (a[kp1butt1]) {
        stepItemDown(it);
    } else if (a[kp1butt2] || runPressedThisPass(a)) {
        stepItemUp(it);
    } else if (a[kp1butt3]) {
        resetItem(it);
    } else if (a[kp2butt1] && settings.playercontrol != 1) {
        // Reached when player control is not 1, so this button is left alone when player 2's side
        // is in control.
        for (int i = 0; i < n; ++i)
            resetItem(settingItems[i]);
    } else {
        moveListCursor(optionWindow.selected, n, settingFirstShown, optionWindowRows(), a);
    }
    // Looked up again because the cursor may have moved since `it` was taken.
    const SettingItem& now = settingItems[optionWindow.selected];
    // Held buttons repeat on long ranges: 0 to 100 repeats, while a range of exactly 90 does not.
    browse.buttonsRepeat = int64_t(now.maximum) - now.minimum > 90;
    bool changed = false;
    for (int i = 0; i < n; ++i) {
        if (settingItems[i].value == before[i]) continue;
        changed = true;
        // Page items take effect at once. Option values of a game or of the defaults wait for
        // closeOptionWindow.
        if (optionWindowTarget == kOptionsOfPage) writeItemSetting(i);
    }
    // The mark follows the whole list, not the last step: one differing item sets it, and stepping
    // everything back to the defaults clears it, so the game follows the defaults again.
    if (changed && optionWindowTarget == kOptionsOfGame && optionWindow.game >= 0 &&
        optionWindow.game < catalogueCount)
        gameCatalogue[optionWindow.game].ownOptions = itemsDifferFromReset() ? 1 : 0;
    return changed;
}

// Rebuilds the open page after a setting that decides which items it has, and does nothing when
// another page or window is up. If "Shift/Remap On" goes to no and back to yes, the shift key rows
// vanish and return with the values they had been stepped to.
void configPageSettingChanged(int page) {
    if (uiState != kStateOptionWindow || optionWindowTarget != kOptionsOfPage ||
        optionWindow.page != page)
        return;
    // what the items were stepped to (key rows are not stored yet) and what
    // they reset to outlives items that go away and come back
    for (int i = 0; i < settingItemCount; ++i) {
        KeptItem k{itemRefs[i], settingItems[i].value, settingItems[i].resetValue};
        // Each item has one entry, replaced by its newest state. Entries of items that are not on
        // the page now are kept for their return.
        auto at = std::find_if(keptItems.begin(), keptItems.end(),
                               [&](const KeptItem& e) { return sameItem(e.ref, k.ref); });
        if (at != keptItems.end())
            *at = k;
        else
            keptItems.push_back(k);
    }
    // buildConfigPage sets the scroll position to 0, so both positions are saved and put back
    // after it.
    const int selected = optionWindow.selected, first = settingFirstShown;
    int n = buildConfigPage(page);
    for (int i = 0; i < n; ++i) {
        for (const KeptItem& k : keptItems) {
            if (!sameItem(itemRefs[i], k.ref)) continue;
            // An item with a setting was just read from its variable and is up to date. A key row
            // came back as last stored and needs its stepped value.
            if (!itemRefs[i].setting) settingItems[i].value = k.value;
            // Without this, the rebuild would take the value just stepped to as the reset value,
            // and a reset could no longer go back to the one from when the page was opened.
            settingItems[i].resetValue = k.resetValue;
            break;
        }
    }
    optionWindow.selected = selected;
    settingFirstShown = first;
    // The new page may be shorter, which would leave the selection past its end.
    keepSelectionVisible();
}

// Copies what decides the contents of the game list or its view. Settings held per emulator or per
// custom list are taken for the current ones.
ConfigSnapshot takeConfigSnapshot() {
    const Settings& s = settings;
    const int slot = currentSlot();
    ConfigSnapshot c{};
    c.mergedroms = s.mergedroms[slot];
    c.unknowns = s.unknowns;
    c.romless = s.romless;
    c.customneo = s.customneo;
    c.customvector = s.customvector;
    c.capitalise = s.capitalise;
    c.filtersactive = s.filtersactive;
    c.customiscopy = s.customiscopy[slot];
    c.arcadeonly = s.arcadeonly;
    c.hidemature = s.hidemature;
    int32_t* f[kFilterItems];
    filterSettings(usableLastcustom(slot), f);
    for (int i = 0; i < kFilterItems; ++i)
        c.filters[i] = *f[i];
    return c;
}

// `a` is the state before and `b` the one after; the order matters for the two list choices.
// "Arcade Only" and "Hide Mature" are not compared, because closeConfigPages answers them with a
// cheaper reload of the view.
bool catalogueChangeBetween(const ConfigSnapshot& a, const ConfigSnapshot& b) {
    constexpr int32_t kDontMove = kBaseCustomList + 8;
    if (a.mergedroms != b.mergedroms || a.customiscopy != b.customiscopy ||
        a.unknowns != b.unknowns || a.romless != b.romless || a.capitalise != b.capitalise ||
        a.filtersactive != b.filtersactive)
        return true;
    // A change from list 3 to "Don't Move" does not count, as no game has to move for it. From
    // "Don't Move" to list 3 does count.
    if (a.customneo != b.customneo && b.customneo != kDontMove) return true;
    if (a.customvector != b.customvector && b.customvector != kDontMove) return true;
    return !std::equal(std::begin(a.filters), std::end(a.filters), std::begin(b.filters));
}

// What was edited decides where the values go: into the game's record, into the defaults and their
// files, or, for a page, into the key settings, since its other items have been written already.
void closeOptionWindow() {
    browse.buttonsRepeat = false;
    const int n = settingItemCount;
    switch (optionWindowTarget) {
    case kOptionsOfGame: {
        int g = optionWindow.game;
        // A game without the mark stores nothing, and buildOptionItems will show it the defaults.
        if (g >= 0 && g < catalogueCount && gameCatalogue[g].ownOptions) {
            GameEntry& e = gameCatalogue[g];
            // Places beyond the items shown are filled with 0, so the record holds no leftover
            // values.
            for (int i = 0; i < kGameOptions; ++i)
                e.optionValues[i] = i < n ? settingItems[i].value : 0;
            e.dirty = 1;
        }
        returnFromWindow(kStateOptionWindow);
        return;
    }
    case kOptionsDefault: {
        bool any = false;
        for (int i = 0; i < n && i < optionCount; ++i) {
            SettingItem& it = settingItems[i];
            if (it.value == it.resetValue) continue;
            // The item, the option and the loaded value are brought to the new default together,
            // so a later comparison starts from equal values.
            it.resetValue = it.value;
            options[i].value = it.value;
            loadedOptionValues[i] = it.value;
            any = true;
        }
        returnFromWindow(kStateOptionWindow);
        // The files are written once for all changes, and not at all when each value was stepped
        // back to where it began.
        if (any) {
            writeOptionFileSoundClosed();
            saveOptionValues();
        }
        return;
    }
    default:
        // a message of the key code closes back to the page list
        uiState = kStateConfigPages;
        storeKeyPage();
        return;
    }
}

// The emulator's items are put back before anything is reloaded. Then the settings of the whole
// visit are judged at once, so a setting changed and changed back costs no reload.
void closeConfigPages() {
    std::copy(savedItems, savedItems + kMaxSettingItems, settingItems);
    settingItemCount = savedItemCount;
    // The restored items are emulator options. A reference left from a page would let a later edit
    // write into that page's setting.
    for (ItemRef& r : itemRefs)
        r = ItemRef();
    returnFromWindow(kStateConfigPages);
    ConfigSnapshot now = takeConfigSnapshot();
    // A change of the catalogue's contents needs the full reload; the lighter branch below is for
    // settings that just hide games from the view.
    if (catalogueChangeBetween(snapshot, now)) {
        logMessage(1, "Reloading Game List: the configuration changed what it holds");
        reloadGameList(true);
        // the list starts at its top again: the menu's game is the one there
        browse.controlMenuGame = listCursor;
    } else if (now.arcadeonly != snapshot.arcadeonly || now.hidemature != snapshot.hidemature) {
        loadViewAgain(); // the same catalogue, another view of it
        browse.controlMenuGame = listCursor;
    }
    // The changes have been acted on, so the current values become the new base for comparison.
    snapshot = takeConfigSnapshot();
}

// Both rows get an open step besides draw, handler and close. The window's builds its items, and
// the page list's takes the copy and the snapshot that closeConfigPages relies on.
void registerConfigScreens() {
    UiStateRow window{drawOptionWindowState, optionWindowHandler, closeOptionWindow, true};
    window.open = openOptionWindow;
    registerUiState(kStateOptionWindow, window);
    UiStateRow pages{drawConfigPagesState, configPagesHandler, closeConfigPages, true};
    pages.open = openConfigPagesState;
    registerUiState(kStateConfigPages, pages);
}
