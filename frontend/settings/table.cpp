// The compiled-in rows of the settings table, in file order.
#include "frontend/settings/settings.h"

#include <deque>
#include <string>

// Builds, while the program's static objects are constructed, the two lists that tie each settings
// key to a variable, a default and a comment. The two build functions push the rows through small
// helpers, one per kind of row, and each row keeps the address of a field in the global settings
// object. The default is recorded in the row but not written to the field here. Push order is the
// order of the rows, so moving a statement moves its row. Rows hold bare pointers to their
// strings, so key and comment text must live as long as the lists.
Settings settings;
// Text rows and number rows sit in separate lists, so the order in which rows of different kinds
// are pushed relative to each other is not recorded.
std::vector<TextSetting> textSettings;
// Holds int32_t and uint8_t variables alike; the last field of a row tells them apart. A push can
// move the rows already there, so a pointer to a row is not stable while the table is being built.
std::vector<NumberSetting> numberSettings;

namespace {

// Series keys ("orientation2", "minyear7") must outlive the table; a deque
// never moves what it holds.
std::deque<std::string>& keyStore() {
    // Constructed on the first call, so it is ready whenever a helper first asks for a key during
    // static initialisation.
    static std::deque<std::string> store;
    // The strings must not be changed or removed later, because rows hold pointers to their
    // characters. A vector would not do: growing it moves the strings, and short ones keep their
    // characters inside the string object itself.
    return store;
}

// Joins stem and number without a separator or padding: "minyear" and 7 give "minyear7". Every
// call stores a new string, even for a key that was made before.
const char* seriesKey(const char* stem, int number) {
    keyStore().push_back(std::string(stem) + std::to_string(number));
    // The pointer is taken from the stored element, not from the temporary, which is gone by the
    // end of the push above.
    return keyStore().back().c_str();
}

// N is deduced from the array, so the row carries the buffer's full size, terminator included, and
// cannot disagree with the declaration. A plain char pointer does not compile here.
template <size_t N>
void text(char (&var)[N], const char* key, const char* def, const char* comment) {
    // The row puts the comment before the key, while the helper takes the key first. Both are
    // const char pointers, so a swap would compile without an error.
    textSettings.push_back({var, static_cast<int>(N), comment, key, def});
}

// Plain number row: both flags at the end stay 0. The base is stored as given and is 0 unless the
// caller passes one of the kBase constants.
void num(int32_t& var, const char* key, int32_t def, const char* comment, int32_t base = 0) {
    numberSettings.push_back({&var, comment, key, def, base, 0, 0});
}

// Same as a plain number row except that the yes/no flag, the last but one field, is 1. Nothing
// here limits the default to 0 or 1.
void yes(int32_t& var, const char* key, int32_t def, const char* comment) {
    numberSettings.push_back({&var, comment, key, def, 0, 1, 0});
}

// For one-byte variables. The last flag must be 1 so that code using the row can tell it points at
// a single byte; a four-byte write through it would run over the three bytes that follow.
void byteRow(uint8_t& var, const char* key, int32_t def, const char* comment) {
    numberSettings.push_back({&var, comment, key, def, 0, 0, 1});
}

// A per-emulator series: the first key without a number, then 2 to 30.
void emuSeries(int32_t (&var)[kEmulatorSlots], const char* stem, int32_t def, const char* comment,
               bool yesNo = false) {
    // Slot i gets number i + 1, so the key and the array index differ by one: index 0 is
    // "orientation", index 1 is "orientation2" and index 29 is "orientation30".
    for (int i = 0; i < kEmulatorSlots; ++i) {
        // The first key is the stem itself, so the stem has to be a string that outlives the
        // table, such as a literal. The numbered keys are copied into the key store.
        const char* key = i == 0 ? stem : seriesKey(stem, i + 1);
        // Only the first row carries the comment; the others get an empty string, not a null
        // pointer. All rows of the series share one default and one yes/no flag.
        numberSettings.push_back(
            {&var[i], i == 0 ? comment : "", key, def, 0, static_cast<uint8_t>(yesNo), 0});
    }
}

// A series numbered from 0 (the filters and customiscopy).
template <size_t N>
void series0(int32_t (&var)[N], const char* stem, int32_t def, const char* comment,
             bool yesNo = false) {
    // Here the number in the key equals the array index, and the first key has its 0 too:
    // "minyear0", "minyear1" and so on. The length comes from the array, so enlarging the field
    // adds rows without a change here.
    for (size_t i = 0; i < N; ++i)
        numberSettings.push_back({&var[i], i == 0 ? comment : "",
                                  seriesKey(stem, static_cast<int>(i)), def, 0,
                                  static_cast<uint8_t>(yesNo), 0});
}

// Pushes the text rows. A default longer than its buffer is not noticed here, since the row just
// records the size and the default side by side.
void buildTextRows() {
    // Must be a reference: the rows keep addresses of its members, and those of a local copy would
    // be dead after the return.
    Settings& s = settings;
    text(s.mamepath, "mamepath", "c:\\mame", "path for mame");
    text(s.mameexe, "mameexe", "mame.exe", "executable for mame");
    text(s.infoexe, "infoexe", "mame.exe", "executable used to get game and clone list");
    text(s.remaplist, "remaplist", "", "List of scancodes to remap");
    text(s.backdrop, "backdrop", "tlv.pcx", "standard TLV backdrop");
    text(s.lcdlogo, "lcdlogo", "tlv.lcd", "standard TLV LCD Logo");
    text(s.lcdshutdown, "lcdshutdown", "shutdown.lcd", "Shutdown file for the LCD screen.");
    // Comments may span lines: after each line break the text itself supplies the # that starts
    // the next line. Keep that pattern when adding one.
    text(s.lcddir, "lcddir", "c:\\mame\\lcddir",
         "Directory containing LCD files for ROMS\n#The .lcd file for a ROM will be displayed "
         "when the ROM is launched.");
    // The rows copy the pointers to the literals, not the address of this array.
    static const char* const listDefaults[7] = {"list 1", "list 2", "list 3", "list 4",
                                                "list 5", "list 6", "list 7"};
    // Keys count from 1 and the array from 0, so clist[0] has the key "clist1" and the default
    // "list 1".
    for (int i = 0; i < 7; ++i)
        text(s.clist[i], seriesKey("clist", i + 1), listDefaults[i],
             i == 0 ? "Custom List names" : "");
    // buttons 7 and 8 of a pad (L2 and R2 of a PSX pad) jump to a letter
    static const char* const j1[10] = {"kp1butt1", "kp1butt2", "kp1butt3",   "knxtclist",
                                       "knxtemu",  "",         "kprvletter", "knxtletter",
                                       "kpcoin1",  "kp1start"};
    // Both arrays share one layout: entries 0 to 7 are the buttons, entry 8 is select and entry 9
    // is start. Many of the names, such as klock or knxtclist, are also keys of number rows. An
    // empty string leaves that button without a default action.
    static const char* const j2[10] = {"kp2butt1",   "kp2butt2",   "kp2butt3", "klock",   "", "",
                                       "kprvletter", "knxtletter", "kpcoin1",  "kp2start"};
    // Entry i becomes button i + 1, so "kprvletter" at index 6 is the default of j1but7.
    for (int i = 0; i < 8; ++i)
        text(s.j1but[i], seriesKey("j1but", i + 1), j1[i], i == 0 ? "Joystick actions" : "");
    // Select and start have keys of their own outside the numbered series and take the last two
    // entries of the array.
    text(s.j1select, "j1select", j1[8], "");
    text(s.j1start, "j1start", j1[9], "");
    for (int i = 0; i < 8; ++i)
        text(s.j2but[i], seriesKey("j2but", i + 1), j2[i], "");
    text(s.j2select, "j2select", j2[8], "");
    text(s.j2start, "j2start", j2[9], "");
    text(s.switchoff, "switchoff", "",
         "Command to run for 'switch off'\n#if 'extrahardware' is set to 1");
    text(s.switchon, "switchon", "",
         "Command to run for 'switch on'\n#if 'extrahardware' is set to 1");
    text(s.startupwav, "startupwav", "startup", "Startup sample, must be in TLV directory");
    text(s.shutdownwav, "shutdownwav", "shutdown", "Shutdown sample, must be in TLV directory");
    text(s.windowwav, "windowwav", "window", "Window sample, must be in TLV directory");
    text(s.errorwav, "errorwav", "error", "Error sample, must be in TLV directory");
    text(s.saverwav, "saverwav", "saver", "Screen saver sample, must be in TLV directory");
    text(s.gamewav, "gamewav", "game", "Game run sample, must be in TLV directory");
    text(s.arcmodeopt, "arcmodeopt", "-monitor arcade",
         "Options passed to MAME for NTSC/Arcade monitor mode");
    text(s.palmodeopt, "palmodeopt", "-monitor pal", "Options passed to MAME for PAL TV mode");
    text(s.category, "category", "", "Category of catver.ini shown (empty = all games)");
}

// Pushes the number rows. The choice of helper matters: it sets the flags that mark a row as
// yes/no or as one byte wide, and this has to fit the variable's type and the values it takes.
void buildNumberRows() {
    Settings& s = settings;
    num(s.soundcard, "soundcard", 0,
        "Type of soundcard to use\n#0=Silence\n#1=Sound Blaster\n#2=Sound Blaster AWE32\n#3=Pro "
        "Audio Spectrum\n#4=Ultrasound Max (CS4231 Codec)\n#5=Ultrasound\n#6=Windows Sound "
        "System\n#7=Ensoniq Soundscape");
    num(s.samplerate, "samplerate", 22050, "Sample rate of the sound output");
    // The list of levels includes -1, so the value has to stay signed.
    num(s.logging, "logging", 0,
        "amount of log information generated to TALVOREN.LOG\n#-1 = game info,brief\n#0  = no "
        "log\n#1  = game info\n#2  = full log");
    num(s.dateformat, "dateformat", 0,
        "format of dates in log file\n#0 = mm/dd/yyyy\n#1 = dd/mm/yyyy");
    num(s.clearlog, "clearlog", 1,
        "indicates if the log file is cleared down\n#0=no clear\n#1=clear");
    num(s.savertime, "savertime", 180,
        "time in seconds before screen saver kicks in\n#(set this to 0 for no sreen saver)");
    num(s.shotdelay, "shotdelay", 10, "Seconds between screen shots of the screen saver");
    // The last argument is the row's base. Leaving it out still compiles and silently gives base
    // 0.
    num(s.sstype, "sstype", 0,
        "Type of screen shot used (from screen shots/flyers/cab pictures)\n#0=standard (always "
        "screen shots)\n#1=cycle\n#2=random",
        kBaseSstype);
    num(s.mousex, "mousex", -1, "Last mouse position x");
    num(s.mousey, "mousey", -1, "Last mouse position y");
    num(s.incabinet, "incabinet", 0,
        "Selects video output type:\n#0 = Standard VGA Output\n#1 = Arcade Monitor / NTSC "
        "Output\n#2 = PAL TV Output\n#DO NOT SET TO 0 IF YOUR PC IS CONNECTED TO AN ARCADE "
        "MONITOR/TV");
    // The key starts with a digit, which a C++ name cannot, so the field is called vga640x480
    // instead. This is a plain number row, without the yes/no flag.
    num(s.vga640x480, "640x480", 1, "Use the 640x480 mode (0 = 320x200)");
    yes(s.scanlines, "scanlines", 0,
        "scanlines - 0=no 1=yes \n#hardware scanlines (320x200 mode), half brightness software "
        "scanlines (640x480 mode)");
    num(s.centerx, "centerx", 0, "Horizontal picture position");
    num(s.centery, "centery", 0, "Vertical picture position");
    num(s.fontsize, "fontsize", 0, "Font size (0=6x8,1=8x8,2=8x12,3=8x16)", kBaseFontsize);
    num(s.scheme, "scheme", 0, "Colour scheme (0=Standard,1=Pastel,2=Matrix,3=Blue)", kBaseScheme);
    num(s.beepfm, "beepfm", 0, "Beep through the FM chip (1=yes)");
    num(s.transparent, "transparent", 38, "Transparency of windows (0-100)");
    num(s.information, "information", 2,
        "Information shown (0=Games,1=Games+Tot,2=Full,3=S.S.Only,4=S.S.+Name)", kBaseInformation);
    num(s.backcolour, "backcolour", 0, "Background colour");
    num(s.forecolour, "forecolour", 15, "Text colour");
    num(s.clonecolour, "clonecolour", 7, "Colour of clones");
    num(s.extracolour, "extracolour", 14, "Colour of extra text");
    num(s.cursorcolour, "cursorcolour", 5, "Colour of the cursor");
    num(s.discolour, "discolour", 8, "Colour of disabled games");
    num(s.joytype, "joytype", 0,
        "Indicates the type of joystick\n#0 = None\n#1 = 2 button joystick/pad\n#2 = 4 button "
        "joystick/pad\n#3 = 6 button joystick/pad\n#4 = 8 button joystick/pad\n#5 = "
        "Sidewinder\n#6 = GamePad Pro\n#7 = PSX pad");
    num(s.curremu, "curremu", 0, "Current emulator");
    num(s.randomidx, "randomidx", 0, "Position in the random game order");
    num(s.printhardware, "printhardware", 0,
        "Extra printer hardware - \n#sends byte to printer port to turn cab on/off\n#or cut "
        "monitor signal");
    num(s.extrahardware, "extrahardware", 0,
        "Other external hardware -\n#calls 'switchon' for on\n#'switchoff' for off\n#you can set "
        "these values to be any legal app/batch file");
    num(s.menulocked, "menulocked", 0, "Menu locked (1=yes)");
    num(s.savertype, "savertype", 0, "Type of screen saver", kBaseSavertype);
    yes(s.explodewin, "explodewin", 1, "Exploding windows (1=yes)");
    yes(s.uselastshot, "uselastshot", 1, "Show the screen shot when a game is run (1=yes)");
    yes(s.showshot, "showshot", 1, "Show screen shots when moving (1=yes)");
    yes(s.unknowns, "unknowns", 0, "List ROMs without a name (1=yes)");
    yes(s.instantstart, "instantstart", 0,
        "Start from the saved game list without a disk search (1=yes)");
    yes(s.romless, "romless", 0, "List MAME's games that need no ROM files (1=yes)");
    // One call adds a row for each emulator slot, all with the same default, and they stay
    // together in the list.
    emuSeries(s.orientation, "orientation", 0, "Orientation of the menu (0=horizontal,1,2=turned)");
    emuSeries(s.lastgame, "lastgame", 0, "Position of the last game");
    emuSeries(s.offset, "offset", 0, "Scroll offset of the game list");
    num(s.fontshadow, "fontshadow", 1, "Font shadow (0-2)");
    num(s.tracksens, "tracksens", 2, "Trackball and spinner sensitivity");
    num(s.dblclick, "dblclick", 4, "Double click time");
    num(s.mousetype, "mousetype", 1, "Type of mouse\n#0=none\n#1=standard\n#2=tracball\n#3=spinner",
        kBaseMousetype);
    yes(s.swapmouse, "swapmouse", 0, "Swap mouse buttons (1=yes)");
    emuSeries(s.lastcustom, "lastcustom", 0, "Current custom list");
    // The filter rows number the custom lists 0 to 7, so the default 8 is one past the last and
    // names no list.
    num(s.customneo, "customneo", 8, "Custom list for NeoGeo games (8=don't move)",
        kBaseCustomList);
    num(s.customvector, "customvector", 8, "Custom list for vector games (8=don't move)",
        kBaseCustomList);
    yes(s.hidewarns, "hidewarns", 1, "Hide MAME warnings (1=yes)");
    yes(s.showcommand, "showcommand", 0, "Show the command line before running (1=yes)");
    yes(s.autodisable, "autodisable", 1, "Disable games that do not work (1=yes)");
    num(s.autorotate, "autorotate", 0, "Rotate vertical games (0=No,1=Right,2=Left)",
        kBaseAutorotate);
    num(s.altssonmove, "altssonmove", 0, "Pictures when moving (0=Snap,1=Flyers,2=Cabinet)",
        kBaseAltShot);
    num(s.altssonrun, "altssonrun", 0, "Pictures when running (0=Snap,1=Flyers,2=Cabinet)",
        kBaseAltShot);
    num(s.altssoninfo, "altssoninfo", 0, "Pictures in game info (0=Snap,1=Flyers,2=Cabinet)",
        kBaseAltShot);
    yes(s.easycenter, "easycenter", 1, "Easy picture centring (1=yes)");
    yes(s.showrundialog, "showrundialog", 1, "Show the Running window (1=yes)");
    yes(s.mousetrails, "mousetrails", 0, "Mouse trails (1=yes)");
    num(s.arcade_h, "arcade_h", 105, "Arcade monitor horizontal timing");
    num(s.arcade_v, "arcade_v", 9, "Arcade monitor vertical timing");
    num(s.pal_h, "pal_h", 105, "PAL TV horizontal timing");
    num(s.pal_v, "pal_v", 23, "PAL TV vertical timing");
    num(s.scan_h, "scan_h", 95, "Scanline mode horizontal timing");
    num(s.scan_v, "scan_v", 11, "Scanline mode vertical timing");
    yes(s.scaletofit, "scaletofit", 1, "Scale screen shots to fit (1=yes)");
    num(s.seedcount, "seedcount", 0, "Random seed count");
    num(s.mousesensx, "mousesensx", 100, "Mouse X sensitivity (50-200)");
    num(s.mousesensy, "mousesensy", 100, "Mouse Y sensitivity (50-200)");
    yes(s.diagonals, "diagonals", 0, "Joystick diagonals (1=yes)");
    yes(s.flipx, "flipx", 0, "Flip the screen horizontally (1=yes)");
    yes(s.flipy, "flipy", 0, "Flip the screen vertically (1=yes)");
    num(s.autorepeat, "autorepeat", 5, "Auto repeat delay of directions");
    num(s.jukedelay, "jukedelay", 30, "Seconds a jukebox game runs");
    yes(s.start12esc, "start12esc", 0, "Start1+Start2 gives Escape (1=yes)");
    num(s.shiftkey, "shiftkey", 1, "shift key\n#1=Start1\n#2=Start2");
    num(s.widthhor, "widthhor", 42, "Width of the game list, horizontal");
    num(s.widthver, "widthver", 26, "Width of the game list, vertical");
    num(s.hreswidthhor, "hreswidthhor", 51, "Width of the game list in 640x480, horizontal");
    num(s.hreswidthver, "hreswidthver", 51, "Width of the game list in 640x480, vertical");
    yes(s.rotatepic, "rotatepic", 0, "Rotate the backdrop with the menu (1=yes)");
    // The comment goes with the first row alone, so it has to describe the values for the whole
    // series.
    emuSeries(s.disprot, "disprot", 0,
              "games display\n#0 = all, 1 = horizontal, 2 =rotated left or right, not rotated, 3 "
              "=disabled");
    num(s.ticks, "ticks", 0, "Clock counts a second (0 = measure)");
    // Indexed like the keys, from 0: wincolour0 is 8, wincolour1 is 9, wincolour2 is 0 and
    // wincolour3 is 1.
    static const int32_t windowColours[4] = {8, 9, 0, 1};
    for (int i = 0; i < 4; ++i)
        num(s.wincolour[i], seriesKey("wincolour", i), windowColours[i],
            i == 0 ? "Window colours of the schemes" : "");
    yes(s.redirectmame, "redirectmame", 1, "Redirect the output of MAME (1=yes)");
    yes(s.shifton, "shifton", 0, "Indicates if shift keys are on or off (1=on,0=off)");
    // Unlike the other series, each row here has a comment of its own, so this array and the
    // defaults below must keep the same order.
    static const char* const shiftComments[6] = {
        "_shift + Player 1 button1 - Pause (P)",
        "_shift + Player 1 button2 - Config Menus (TAB)",
        "_shift + Player 1 button3 - OSD (Tilde)",
        "_shift + Player 2 button1 - Adjust Frame Skip (F9)",
        "_shift + Player 2 button2 - Speed throttling (F10)",
        "_shift + Player 2 button3 - Speed Display (F11)"};
    // PC keyboard scan codes, matched by index with the comments above: entry 3 is 67, the F9 key,
    // and becomes the default of shift4.
    static const int32_t shiftDefaults[6] = {25, 15, 41, 67, 68, 87};
    for (int i = 0; i < 6; ++i)
        num(s.shift[i], seriesKey("shift", i + 1), shiftDefaults[i], shiftComments[i]);
    // These keys count from 1, so button[0] is "button1"; all three start switched on.
    for (int i = 0; i < 3; ++i)
        yes(s.button[i], seriesKey("button", i + 1), 1,
            i == 0 ? "Main list buttons in use (1=yes)" : "");
    // Keeps key, scan code and comment of an action on one line, so that they cannot drift apart
    // as parallel arrays could.
    struct KeyRow {
        const char* key;
        int32_t def;
        const char* comment;
    };
    // The position of a line decides which element of keys it fills, so inserting or reordering
    // lines changes the action each key code belongs to. Too many lines do not compile, but too
    // few do: the missing ones would be zeroed and give rows with a null key. Two actions may
    // share a code, as kexit and kclosewin do with 1.
    static const KeyRow keyRows[kKeyActions] = {
        {"kup", 72, "Move Up (arrow up)"},
        {"kdown", 80, "Move Down (arrow down)"},
        {"kleft", 75, "Page Up (arrow left)"},
        {"kright", 77, "Page Down (arrow right)"},
        {"kp1butt1", 29, "Change games orientation (left ctrl)"},
        {"kp1butt2", 56, "Change games shown (left alt)"},
        {"kp1butt3", 57, "Change orientation of Talvoren (Space)"},
        {"klock", 38, "Lock Talvoren (L)"},
        {"kp2butt1", 30, "Random Game (A)"},
        {"kexit", 1, "Exit Talvoren (Esc)"},
        {"kp2start", 3, "Control Menu (2)"},
        {"kp1start", 2, "Run Game (1)"},
        {"kcoin1", 6, "Game Info (5)"},
        {"kclosewin", 1, "Close popup windows (Esc)"},
        {"kp2butt3", 16, "Online help (Q)"},
        {"kp2butt2", 31, "Set Games' Custom List (S)"},
        {"ksshot", 88, "TLV Screen shot (F12)"},
        {"knxtemu", 7, "Change emulators (6)"},
        {"knxtclist", 8, "Change custom list (7)"},
        {"kemulist", 9, "Display Emu Menu (8)"},
        {"kcustlist", 10, "Display Custom List Menu (9)"},
        {"k2up", 19, "Move Up pl2 (R)"},
        {"k2down", 33, "Move Down pl2 (F)"},
        {"k2left", 32, "Move Left pl2 (D)"},
        {"k2right", 34, "Move Right pl2 (G)"},
    };
    // The elements of keys are single bytes, so a scan code must fit in 0 to 255; the highest
    // default is 88.
    for (int i = 0; i < kKeyActions; ++i)
        byteRow(s.keys[i], keyRows[i].key, keyRows[i].def, keyRows[i].comment);
    yes(s.CRCSearch, "CRCSearch", 0, "Log the CRC-32 of every ROM file found (1=yes)");
    num(s.startlastgame, "startlastgame", 0,
        "Automatically start last game played\n#0=never,1=start if game was run,2=always",
        kBaseStartlastgame);
    yes(s.skipnag, "skipnag", 1, "Skip MAME's nag screens (1=yes)");
    num(s.soundvol, "soundvol", 15, "Overall Sound Interface volume (0-15)");
    // Groups the two variables of a sample with their keys and the word used in the comments. It
    // is needed only while the rows are built, since the rows copy the pointers out of it.
    struct Sample {
        int32_t *vol, *freq;
        const char *volKey, *freqKey, *name;
    };
    const Sample samples[6] = {
        {&s.startupvol, &s.startupfreq, "startupvol", "startupfreq", "startup"},
        {&s.shutdownvol, &s.shutdownfreq, "shutdownvol", "shutdownfreq", "shutdown"},
        {&s.windowvol, &s.windowfreq, "windowvol", "windowfreq", "window"},
        {&s.errorvol, &s.errorfreq, "errorvol", "errorfreq", "error"},
        {&s.savervol, &s.saverfreq, "savervol", "saverfreq", "saver"},
        {&s.gamevol, &s.gamefreq, "gamevol", "gamefreq", "game"},
    };
    // Static because the rows keep pointers into these strings after the function returns. The
    // array has a fixed size, so the strings never move: 0 to 5 hold the volume comments and 6 to
    // 11 the pitch comments.
    static std::string comments[12];
    for (int i = 0; i < 6; ++i) {
        // The text must be complete before c_str() is taken; assigning to the string again later
        // could leave the row with a dangling pointer.
        comments[i] = std::string("Volume for ") + samples[i].name + " sample (0-15)";
        num(*samples[i].vol, samples[i].volKey, 15, comments[i].c_str());
    }
    // A second loop, so that all volume rows come before the pitch rows instead of alternating
    // with them. For i = 2 the text goes into comments[8] and reads "Pitch for window sample
    // (0-100, 50 = normal)".
    for (int i = 0; i < 6; ++i) {
        comments[6 + i] =
            std::string("Pitch for ") + samples[i].name + " sample (0-100, 50 = normal)";
        num(*samples[i].freq, samples[i].freqKey, 50, comments[6 + i].c_str());
    }
    num(s.filedrive, "filedrive", 0, "Drive which the 'File Menu' looks in\n#0=A,1=B,2=C,3=D etc.",
        kBaseFiledrive);
    yes(s.wrapcursor, "wrapcursor", 0, "Cursor wraps at the ends of the list (1=yes)");
    num(s.shotposition, "shotposition", 0,
        "Screen shot position\n#0=centre,1=top right,2=bottom right\n#NOTE only takes effect if "
        "screen shot scaling is off",
        kBaseShotposition);
    yes(s.extdriver, "extdriver", 0, "Using external arcade monitor TSR (such as MonARC)");
    yes(s.cocktailmode, "cocktailmode", 0,
        "Cocktail Mode (0=no , 1=yes) - moving up/down/left/right \n#swaps TLV control between "
        "players and flips screen");
    num(s.cocktaildelay, "cocktaildelay", 0, "Seconds before control can change sides again");
    // Run state rather than a user's choice, yet it is a row like the others, as are
    // playercontrol, the last mouse position and the lastgame series.
    num(s.runstate, "runstate", 0, "State of gamed (launched or not) - internal use");
    num(s.playercontrol, "playercontrol", 0,
        "Which player has control over TLV 0=player 1,1=player 2 (internal use)");
    num(s.screentint, "screentint", 0,
        "Tint of screen shots\n#0=normal,1=red,2=green,3=blue,4=grey", kBaseScreentint);
    num(s.capitalise, "capitalise", 3,
        "Auto Capitalise display names of ROMS\n#0=None,1=Short file names only,2=Long file Names "
        "only,3=All\n#NOTE: This only affects ROM names without an NMS entry",
        kBaseCapitalise);
    yes(s.skipspacecheck, "skipspacecheck", 0, "Skip the free space check (1=yes)");
    // Counts from drive C, while filedrive counts from A: the value 2 means E here and C there. Do
    // not copy one value to the other unconverted.
    num(s.tempdrive, "tempdrive", 0, "Drive used for temp files (0='C',1='D',2='E' etc.)");
    // Has one value per emulator but is numbered from 0, so the second emulator is "customiscopy1"
    // here and "orientation2" in the other per-emulator series.
    series0(s.customiscopy, "customiscopy", 0,
            "Custom lists contain copies of all games\n#Useful when creating 'filter lists' "
            "(1=yes, 0=no)\n#1 value for each possible emulator",
            true);
    yes(s.filtersactive, "filtersactive", 1, "Filters active (1=yes)");
    // The first comment line is a heading for the whole block of filters that follows, so this
    // series should stay at the front of it.
    series0(s.minfiltplay, "minfiltplay", 1,
            "Filters (0-7 suffixes refer to custom list)\n#Mininum number of players");
    series0(s.maxfiltplay, "maxfiltplay", 8, "Maximum number of players");
    series0(s.minyear, "minyear", 1970, "Earliest year");
    series0(s.maxyear, "maxyear", 2010, "Latest year");
    series0(s.minfreq, "minfreq", 30, "Lowest frame rate");
    series0(s.maxfreq, "maxfreq", 75, "Highest frame rate");
    series0(s.minslots, "minslots", 1, "Fewest coin slots");
    series0(s.maxslots, "maxslots", 4, "Most coin slots");
    series0(s.minxres, "minxres", 0, "Lowest horizontal resolution");
    // Written out because series0 gives every row the same default: list 0 gets 1280, the other
    // lists 640.
    for (int i = 0; i < kCustomLists; ++i)
        num(s.maxxres[i], seriesKey("maxxres", i), i == 0 ? 1280 : 640,
            i == 0 ? "Highest horizontal resolution" : "");
    series0(s.minyres, "minyres", 0, "Lowest vertical resolution");
    // The same split as for the horizontal limit, with the same two values.
    for (int i = 0; i < kCustomLists; ++i)
        num(s.maxyres[i], seriesKey("maxyres", i), i == 0 ? 1280 : 640,
            i == 0 ? "Highest vertical resolution" : "");
    // The last argument sets the yes/no flag for the whole series. The filters that hold a limit,
    // such as minbuttons, leave it out and become plain number rows.
    series0(s.joy2way, "joy2way", 1, "2-way joystick games (1=yes)", true);
    series0(s.joy4way, "joy4way", 1, "4-way joystick games (1=yes)", true);
    series0(s.joy8way, "joy8way", 1, "8-way joystick games (1=yes)", true);
    series0(s.dbljoy2way, "dbljoy2way", 1, "Double 2-way joystick games (1=yes)", true);
    series0(s.dbljoy4way, "dbljoy4way", 1, "Double 4-way joystick games (1=yes)", true);
    series0(s.dbljoy8way, "dbljoy8way", 1, "Double 8-way joystick games (1=yes)", true);
    series0(s.paddle, "paddle", 1, "Paddle games (1=yes)", true);
    series0(s.dial, "dial", 1, "Dial games (1=yes)", true);
    series0(s.trackball, "trackball", 1, "Trackball games (1=yes)", true);
    series0(s.stick, "stick", 1, "Analogue stick games (1=yes)", true);
    series0(s.minbuttons, "minbuttons", 0, "Fewest buttons");
    series0(s.maxbuttons, "maxbuttons", 8, "Most buttons");
    series0(s.mindepth, "mindepth", 0, "Lowest colour depth");
    series0(s.maxdepth, "maxdepth", 24, "Highest colour depth");
    series0(s.horizontal, "horizontal", 1, "Horizontal games (1=yes)", true);
    series0(s.vertical, "vertical", 1, "Vertical games (1=yes)", true);
    series0(s.vector, "vector", 1, "Vector games (1=yes)", true);
    series0(s.raster, "raster", 1, "Raster games (1=yes)", true);
    // mergedroms (MAME) is yes/no; mergedroms2 .. mergedroms30 are plain numbers
    yes(s.mergedroms[0], "mergedroms", 1, "Merged ROM sets");
    // Starts at 1 because the first slot has its row above. emuSeries cannot build this series,
    // since it gives the first row and the numbered ones the same yes/no flag.
    for (int i = 1; i < kEmulatorSlots; ++i)
        num(s.mergedroms[i], seriesKey("mergedroms", i + 1), 1, "");
    num(s.lcdscreen, "lcdscreen", 0, "LCD Screen Support (0=NO 1=YES)");
    num(s.lcdserialport, "lcdserialport", 1, "LCD Screen Serial COM Port (1-4)");
    num(s.lcdbaud, "lcdbaud", 9600,
        "LCD Screen Baud Rate (50,300,600,2400,4800,9600,19200,38400,57600,115200)");
    yes(s.lockexit, "lockexit", 0,
        "While the menu is locked (klock), Exit and Close do not leave it (1=yes)");
    num(s.playview, "playview", 0,
        "The main list shows\n#0 = the custom list\n#1 = Most Played\n#2 = Recently Played");
    num(s.snapseconds, "snapseconds", 30, "Seconds each game runs for 'Make Screen Shots' (5-240)");
    yes(s.letterjump, "letterjump", 1,
        "Jump to the next or previous letter with the letter keys and buttons (1=on,0=off)");
    // The four letter keys are int32_t fields with rows of their own, not elements of keys. They
    // therefore use num, and adding them did not shift the order that keyRows depends on.
    num(s.kprvletter, "kprvletter", 44, "Previous letter (Z)");
    num(s.knxtletter, "knxtletter", 45, "Next letter (X)");
    num(s.k2prvletter, "k2prvletter", 23, "Previous letter pl2 (I)");
    num(s.k2nxtletter, "k2nxtletter", 37, "Next letter pl2 (K)");
    yes(s.arcadeonly, "arcadeonly", 0,
        "Arcade games only: no mahjong, hanafuda, gambling, mechanical\n#or coinless machines in "
        "the lists and the jukebox (1=yes)");
    yes(s.hidemature, "hidemature", 0, "Leave out the mature games of catver.ini (1=yes)");
    yes(s.gamemodes, "gamemodes", 0,
        "Arcade monitor/TV: modelines of the arcade resolutions for the games too (1=yes)");
}

// Exists for the side effect of its constructor, which lets the table fill itself without a call
// from elsewhere. Each build function appends without clearing, so a second object of this type
// would add every row twice.
struct TableBuilder {
    TableBuilder() {
        buildTextRows();
        buildNumberRows();
    }
};
// Must stay below the settings object and both lists: objects in one source file are initialised
// in the order of their definition. Across source files there is no such order, so a static
// initialiser elsewhere may run first and find the lists empty.
const TableBuilder builder;

} // namespace
