// The settings table: one row per persistent option, driving the defaults,
// the settings file "talvoren.cfg", the command line and the option list.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Text row: variable, comment, key, default text.
struct TextSetting {
    char* var;
    int width; // bytes of the variable, the terminating NUL included
    const char* comment;
    const char* key;
    const char* def;
};

// Number row: variable, comment, key, default, option base, negate, byte.
struct NumberSetting {
    void* var; // int32_t, or uint8_t for byte rows
    const char* comment;
    const char* key;
    int32_t def;
    int32_t base;
    uint8_t negate;
    uint8_t isByte;
};

constexpr int kEmulatorSlots = 30;
constexpr int kCustomLists = 8;
constexpr int kKeyActions = 25;

// The scan codes of the key actions, in the order of their settings.
enum KeyAction : int {
    kup,
    kdown,
    kleft,
    kright,
    kp1butt1,
    kp1butt2,
    kp1butt3,
    klock,
    kp2butt1,
    kexit,
    kp2start,
    kp1start,
    kcoin1,
    kclosewin,
    kp2butt3,
    kp2butt2,
    ksshot,
    knxtemu,
    knxtclist,
    kemulist,
    kcustlist,
    k2up,
    k2down,
    k2left,
    k2right
};

// The variables of the table, named by their keys. Series are arrays: entry
// i of a per-emulator series belongs to emulator slot i, entry i of a filter
// series to custom list i. Values are memory values (base added, yes/no
// rows negated: 0 means yes).
struct Settings {
    // text rows (the MAME ones are only the first home of their values: the
    // front-end binds them to the built-in MAME definition, where they live)
    char mamepath[512], mameexe[128], infoexe[128], remaplist[512], backdrop[16], lcdlogo[16],
        lcdshutdown[16], lcddir[128];
    char clist[7][16]; // clist1 .. clist7
    char j1but[8][16], j1select[16], j1start[16];
    char j2but[8][16], j2select[16], j2start[16];
    char switchoff[512], switchon[512];
    char startupwav[16], shutdownwav[16], windowwav[16], errorwav[16], saverwav[16], gamewav[16];
    char arcmodeopt[512], palmodeopt[512];
    char category[64]; // the chosen category of catver.ini, "" all

    // number rows
    int32_t soundcard, samplerate, logging, dateformat, clearlog, savertime, shotdelay, sstype,
        mousex, mousey, incabinet, vga640x480, scanlines, centerx, centery, fontsize, scheme,
        beepfm, transparent, information, backcolour, forecolour, clonecolour, extracolour,
        cursorcolour, discolour, joytype, curremu, randomidx, printhardware, extrahardware,
        menulocked, savertype, explodewin, uselastshot, showshot, unknowns, instantstart;
    int32_t romless;
    int32_t orientation[kEmulatorSlots], lastgame[kEmulatorSlots], offset[kEmulatorSlots];
    int32_t fontshadow, tracksens, dblclick, mousetype, swapmouse;
    int32_t lastcustom[kEmulatorSlots];
    int32_t customneo, customvector, hidewarns, showcommand, autodisable, autorotate, altssonmove,
        altssonrun, altssoninfo, easycenter, showrundialog, mousetrails, arcade_h, arcade_v, pal_h,
        pal_v, scan_h, scan_v, scaletofit, seedcount, mousesensx, mousesensy, diagonals, flipx,
        flipy, autorepeat, jukedelay, start12esc, shiftkey, widthhor, widthver, hreswidthhor,
        hreswidthver, rotatepic;
    int32_t disprot[kEmulatorSlots];
    int32_t ticks, wincolour[4], redirectmame, shifton, shift[6], button[3];
    uint8_t keys[kKeyActions]; // kup .. k2right, indexed by KeyAction
    int32_t CRCSearch, startlastgame, skipnag, soundvol, startupvol, shutdownvol, windowvol,
        errorvol, savervol, gamevol, startupfreq, shutdownfreq, windowfreq, errorfreq, saverfreq,
        gamefreq, filedrive, wrapcursor, shotposition, extdriver, cocktailmode, cocktaildelay,
        runstate, playercontrol, screentint, capitalise, skipspacecheck, tempdrive;
    int32_t customiscopy[kEmulatorSlots];
    int32_t filtersactive;
    int32_t minfiltplay[kCustomLists], maxfiltplay[kCustomLists], minyear[kCustomLists],
        maxyear[kCustomLists], minfreq[kCustomLists], maxfreq[kCustomLists], minslots[kCustomLists],
        maxslots[kCustomLists], minxres[kCustomLists], maxxres[kCustomLists], minyres[kCustomLists],
        maxyres[kCustomLists], joy2way[kCustomLists], joy4way[kCustomLists], joy8way[kCustomLists],
        dbljoy2way[kCustomLists], dbljoy4way[kCustomLists], dbljoy8way[kCustomLists],
        paddle[kCustomLists], dial[kCustomLists], trackball[kCustomLists], stick[kCustomLists],
        minbuttons[kCustomLists], maxbuttons[kCustomLists], mindepth[kCustomLists],
        maxdepth[kCustomLists], horizontal[kCustomLists], vertical[kCustomLists],
        vector[kCustomLists], raster[kCustomLists];
    int32_t mergedroms[kEmulatorSlots];
    int32_t lcdscreen, lcdserialport, lcdbaud;
    // the cabinet's own additions, after the table of old
    int32_t lockexit;    // yes/no: a locked menu cannot be left
    int32_t playview;    // 0 the custom list, 1 "Most Played", 2 "Recently Played"
    int32_t snapseconds; // how long "Make Screen Shots" runs each game
    // finding a game: the letter jump and its keys, what the views hide
    int32_t letterjump, kprvletter, knxtletter, k2prvletter, k2nxtletter, arcadeonly, hidemature;
    int32_t gamemodes;   // the arcade resolutions' modelines for the games too
};

extern Settings settings;

// A yes/no row holds 0 for yes in memory.
inline bool isYes(int32_t yesNoMemoryValue) {
    return yesNoMemoryValue == 0;
}
extern std::vector<TextSetting> textSettings;     // 45 rows, in file order
extern std::vector<NumberSetting> numberSettings; // 611 rows, in file order

// Option bases.
enum OptionBase : int32_t {
    kBaseCustomList = 650,
    kBaseAutorotate = 660,
    kBaseMousetype = 670,
    kBaseSavertype = 680,
    kBaseAltShot = 700,
    kBaseFontsize = 710,
    kBaseScheme = 720,
    kBaseInformation = 730,
    kBaseScanNames = 740,
    kBaseShiftkey = 830,
    kBaseActions = 840,
    kBaseSstype = 930,
    kBaseJoytype = 940,
    kBaseVideoMode = 950,
    kBaseFiledrive = 960,
    kBaseShotposition = 990,
    kBaseScreentint = 1000,
    kBaseStartlastgame = 1005,
    kBaseCapitalise = 1010,
    kBaseYesNo = 1020 // "Yes", "No": yes/no items of an emulator without value texts
};

// ---- the table's four uses ----

void setDefaults();
// Defaults, then the settings file of the current directory (missing: the
// defaults stand). Returns 1 when a file was read, 0 otherwise.
int loadSettings(const char* fileName = "talvoren.cfg");
// Reads one settings line as the file reader does.
void applySettingsLine(const std::string& line);
// Writes the settings file beside the old one and renames it into place.
// Returns 0, or -1 when nothing could be written (the old file stands).
int saveSettings(const char* title, const char* fileName = "talvoren.cfg");
// The settings file's bytes as written, without line-end translation.
std::string settingsFileText(const char* title);
// Options of the normal start form. Returns 1 when argument 2 asked for the
// option list (printed; the program ends with 0), else 0.
int parseCommandLine(int argc, const char* const* argv, const char* title);
std::string optionListText(const char* title);

// Points a row at other storage (the built-in MAME definition's fields),
// keeping its value. Returns 0, or -1 for an unknown key.
int bindTextSetting(const char* key, char* storage, int width);
int bindNumberSetting(const char* key, int32_t* storage);

const TextSetting* findTextSetting(const char* key);
// The whole text last given to a text setting's variable (by the file or
// the command line) when the variable had to cut it; empty when it fitted.
std::string textBeforeCut(const char* var);
const NumberSetting* findNumberSetting(const char* key);
// The file value of a number row, as it would be written.
int32_t fileValue(const NumberSetting& row);

// ---- option texts ----

constexpr int kOptionTexts = 1024;
constexpr int kOptionTextSize = 16;
extern char optionTexts[kOptionTexts][kOptionTextSize];
// Splits a comma-separated list into the texts from base on; returns the count.
int fillOptionList(int base, const char* list);
// The fixed lists of the settings (not the scan-code names, the custom-list
// names or the emulator's option values).
void fillSettingOptionLists();
// The option text numbered by a memory value; "" outside the table.
const char* optionText(int32_t value);

// ---- values brought into range for use ----
// Files and command lines are read as they stand; these are the one place
// where a value becomes safe to index with or divide by.

int usableCurremu(int emulatorCount);
int usableLastcustom(int emulator);
int usableDisprot(int emulator);
int usableOrientation(int emulator);
int usableFontsize();                                     // 0 to 3
int usableScheme();                                       // 0 to 4 (4: the Christmas scheme)
int usableTicks();                                        // counts a second, 91 when not calibrated
int usableLcdbaud();                                      // one of the listed rates, else 9600
int usableLcdserialport();                                // 1 to 4
int usableMousesens(int32_t value);                       // 50 to 200
int usableOption(int32_t value, int32_t base, int count); // 0 to count-1
