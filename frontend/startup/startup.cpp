#include "frontend/startup/startup.h"

#include "common/command_block.h"
#include "common/resident.h"
#include "frontend/catalogue/catalogue.h"
#include "frontend/catalogue/history.h"
#include "frontend/commands/commands.h"
#include "frontend/display/surface.h"
#include "frontend/display/video.h"
#include "frontend/display/viewers.h"
#include "frontend/display/windows.h"
#include "frontend/emulators/emulators.h"
#include "frontend/emulators/options.h"
#include "frontend/input/joystick.h"
#include "frontend/input/keyboard.h"
#include "frontend/input/mouse.h"
#include "frontend/launch/filemenu.h"
#include "frontend/launch/launch.h"
#include "frontend/launch/romcheck.h"
#include "frontend/lcd/lcd.h"
#include "frontend/savers/savers.h"
#include "frontend/settings/log.h"
#include "frontend/settings/settings.h"
#include "frontend/sound/sound.h"
#include "frontend/startup/loop.h"
#include "frontend/state/state.h"
#include "platform/dos/dos.h"
#include "platform/video/vga.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

StartupState startup;

namespace {

const char* const kCredits[4] = {"Talvoren - the arcade cabinet's game menu", "Thanks for playing",
                                 "Front-end, launcher and resident helper", "See you next time"};

// The name is joined on without a separator, so `startDirectory` must already end with one. The
// full path keeps the file in the same place if the current directory changes during the run.
std::string settingsFile() {
    return std::string(startDirectory) + "talvoren.cfg";
}

// What the run changed for itself only goes back before the file is written:
// the display type, a jukebox return's saver time not yet given back, and the
// joystick type of a device not found. A scheme or saver time the player
// picked is kept; so is the Christmas scheme.
void writeSettings() {
    settings.incabinet = startup.savedIncabinet;
    settings.joytype = ownersJoytype();
    if (startup.saverTimeLent) settings.savertime = startup.savedSaverTime;
    startup.saverTimeLent = false;
    if (saveSettings(titleText, settingsFile().c_str()) != 0)
        reportCannotWrite(settingsFile().c_str(), dos::lastErrorText());
}

int errorStop() {
    writeSettings();
    return 1;
}

} // namespace

// `shown` keeps the message off standard output but not out of the log. The result is the exit
// code 1, so callers can return it directly.
int fatalStop(const std::string& message, bool shown) {
    if (vid::currentMode() != kTextMode) setTextMode(kTextMode);
    std::string line = message;
    // Only the logged copy loses its trailing newlines; the printed one keeps them. A message made
    // of newlines alone is not logged at all.
    while (!line.empty() && line.back() == '\n')
        line.pop_back();
    if (!line.empty()) logMessage(0, "%s", line.c_str());
    if (!shown) std::fputs(message.c_str(), stdout);
    return errorStop();
}

namespace {

// 640x480 takes precedence over the kind of cabinet display. At low resolution an `incabinet`
// other than 0, 1 or 2 matches no text, so `line` stays null and nothing is logged.
void logVideoLine() {
    bool hires = settings.vga640x480 != 0, scan = isYes(settings.scanlines);
    const char* line = nullptr;
    if (settings.incabinet != 0) {
        if (hires)
            line = "Arcade Monitor 640x480 Mode";
        else if (settings.incabinet == 1)
            line = "Using Arcade Monitor/NTSC Mode";
        else if (settings.incabinet == 2)
            line = "Using PAL TV Mode#";
    } else if (hires) {
        line = scan ? "PC Monitor 640x480 Scanline Mode" : "PC Monitor 640x480 Mode";
    } else {
        line = scan ? "PC Monitor 320x200 Scanlines Mode" : "PC Monitor 320x200 Mode";
    }
    if (line) logMessage(1, "%s", line);
}

// A colour is a palette index: one outside it (a negative one is drawn as a
// picture, the smallest cannot even be negated) is the setting's default.
void checkColours() {
    // 300 and -1 go back to the default, 255 is kept. The default comes from the settings table,
    // and a key not found there is skipped. The cast means that each key listed must belong to an
    // `int32_t` variable.
    for (const char* key :
         {"backcolour", "forecolour", "clonecolour", "extracolour", "cursorcolour", "discolour"}) {
        const NumberSetting* row = findNumberSetting(key);
        if (!row) continue;
        int32_t& value = *static_cast<int32_t*>(row->var);
        if (value < 0 || value > 255) value = row->def;
    }
}

std::string mameMissing(const char* mamepath) {
    return std::string("-------------------------------------------------------------\n") +
           "Talvoren was unable to find MAME in the directory " + mamepath + "\n" +
           "-------------------------------------------------------------\n\n" +
           "If MAME is in another directory\nuse the command line option \n\n talvoren "
           "-mamepath <mame directory>\n" +
           "\ni.e.\n\n talvoren -mamepath c:\\games\\mame\n\n" +
           "\nto setup Talvoren\nor edit the 'mamepath' entry talvoren.cfg\n";
}

// Where the current emulator looks for its games: its ROM directories
// (today's MAME: its own rompath), relative ones from the emulator's
// directory, else that directory itself. A host directory is shown as the
// host writes it, one on a drive in DOS form, as the settings hold it.
std::string gameDirectories() {
    const EmulatorDef& e = currentEmulator();
    std::string ids = e.rompathid, shown;
    for (size_t at = 0; at <= ids.size();) {
        size_t end = std::min(ids.find(';', at), ids.size());
        std::string dir = ids.substr(at, end - at);
        at = end + 1;
        bool absolute = !dir.empty() && (dir[0] == '\\' || (dir.size() > 1 && dir[1] == ':'));
        std::string where = absolute ? dir : e.path;
        if (!absolute && !dir.empty() && dir != ".")
            where += (where.empty() || where.back() == '\\' ? "" : "\\") + dir;
        if (where.size() > 3 && where.back() == '\\') where.pop_back();
        if (!where.empty() && where[0] == '\\') std::replace(where.begin(), where.end(), '\\', '/');
        if (!where.empty() && (";" + shown + ";").find(";" + where + ";") == std::string::npos)
            shown += (shown.empty() ? "" : ";") + where;
    }
    return shown;
}

// The first start of a cabinet without games says where they go: the box
// names the first directory (for today's MAME the owner's own), the log all.
void tellWhereGamesGo() {
    std::string dirs = gameDirectories();
    logMessage(1, "No games: %s looks for them in %s; the File Menu adds them from a stick",
               currentEmulator().name, dirs.empty() ? "its directory" : dirs.c_str());
    std::string first = dirs.substr(0, dirs.find(';'));
    queueMessage(
        ("No games: put them (NAME.zip) in " + (first.empty() ? "its directory" : first)).c_str(),
        "or add them from a stick with the File Menu");
}

// The launcher ran the last game without the cabinet's keys: said once.
void tellKeysNotRemapped() {
    std::string why = residentTakeNoRemap();
    if (why.empty()) return;
    logMessage(0, "Keys not remapped: %s - Start 1 + Start 2 cannot end a game", why.c_str());
    queueMessage(("Keys not remapped: " + why).c_str(), "Start 1 + Start 2 cannot end a game");
}

int shutdown(ExitKind kind) {
    bool final = kind == kFinalExit;
    if (final) {
        playSoundEffect(kSoundShutdown);
        showShutdownLcd();
    }
    freeSavers();
    writeBack(catalogueCount);
    if (!final) recordNotedStart();
    gameInfoList.clear();
    freeRomAddingList();
    freeRomReport();
    if (final) {
        closingTransition(titleText, kCredits);
        if (settings.incabinet == 0) setTextMode(kTextMode);
    }
    endMonitorModes(final);
    stopSound();
    freeSurfaces();
    freeViewerText();
    dos::fileDelete("c:\\x.tmp");
    if (kind == kExitToShell) setTextMode(); // the shell gets the screen as text
    if (final) {
        if (settings.incabinet == 0) {
            std::printf("%s\n", titleText);
            for (const char* c : kCredits)
                std::printf("%s\n", c);
        } else if (!cabinetPower(false)) {
            beep(1);
        }
        writeEndBlock(); // nothing is to be run
    }
    resetMouse();
    flushBiosKeyboardBuffer();
    writeSettings();
    // no message box is left to tell a file that could not be written
    if (std::string failed[2]; final && takeWriteFailure(failed))
        std::printf("%s: %s\n", failed[0].c_str(), failed[1].c_str());
    removeKeyboardHook();
    if (!final) logExitingToRun();
    logClose();
    return 0;
}

} // namespace

int calibrateTicks() {
    // The process clock counts at an exactly known rate, so there is nothing
    // to measure: the two seconds of watching the time of day would only
    // delay every return from a game.
    return static_cast<int>(dos::kClockRate);
}

int frontendMain(int argc, const char* const* argv) {
    startup = StartupState();
    // 1. the resident extension must be there
    if (!residentPresent()) {
        std::printf("Talvoren BIOS Extensions not present\nPlease run Talvoren\n");
        std::string why = residentError();
        std::fprintf(stderr, "Start the cabinet with `tlvbios run` in its directory%s%s\n",
                     why.empty() ? "" : ": ", why.c_str());
        writeEndBlock();
        return 1;
    }
    // 2. to 8.
    dos::criticalErrorClear();
    rememberStartDirectory();
    std::snprintf(titleText, sizeof titleText, "%s", kVersionTitle);
    queryVesaMode();
    bindMameSettings();
    bool newCabinet = !dos::fileExists("talvoren.cfg");
    loadSettings("talvoren.cfg");
    if (static_cast<uint32_t>(settings.playercontrol) > 1) settings.playercontrol = 0;
    dos::Date today;
    dos::getDate(today);
    startup.christmas = today.month == 12 && today.day >= 20;
    startup.savedSaverTime = settings.savertime;
    startup.savedIncabinet = settings.incabinet;
    returnStart = argc > 1 && argv[1][0] == '~';
    if (returnStart) {
        startup.returnText = argv[1] + 1;
        startup.svgaFlag = argc > 2 ? std::atoi(argv[2]) : 0;
        if (argc == 4 && residentCall('k') != kResidentYes) {
            startup.jukeboxReturn = startup.saverTimeLent = true;
            settings.savertime = 3;
        }
    } else {
        startup.svgaFlag = argc > 1 ? std::atoi(argv[1]) : 0;
        if (parseCommandLine(argc, argv, kVersionTitle) == 1) return 0;
        startup.savedIncabinet = settings.incabinet; // the command line's values are kept
        startup.savedSaverTime = settings.savertime;
    }
    // 9. to 11.
    if (settings.ticks <= 0 || returnStart) settings.ticks = calibrateTicks();
    if (settings.logging != 0) logOpen(startDirectory, returnStart, startup.returnText.c_str());
    if (settings.logging == 0 && newCabinet)
        std::fprintf(stderr, "No activity log: logging is 0 (set logging=1 in talvoren.cfg for "
                             "Talvoren.LOG)\n");
    logMessage(1, startup.svgaFlag ? "Found Supported SVGA chipset"
                                   : "No supported SVGA chipset found");
    logMessage(1, "Long Filenames active (running in DOS Box)");
    if (!returnStart) {
        dos::Time t;
        dos::getTime(t);
        seedRandom(
            static_cast<uint32_t>(((t.hour * 60 + t.minute) * 60 + t.second) * 100 + t.hundredths));
    }
    convertCatalogueFiles();
    // 12. to 16.
    checkColours();
    startup.extensionDisplayMode = decideOutput(startup.svgaFlag);
    if (startup.christmas) {
        std::snprintf(titleText, sizeof titleText, "Merry Xmas");
        settings.scheme = kBaseScheme + 4; // for this run only
    }
    // 17. to 21. (the layout waits for the emulator: it follows its orientation)
    clearCurrentWindow();
    if (settings.beepfm != 0 && detectFm()) {
        startup.fmFound = true;
        setUpFm();
    }
    if (returnStart || settings.startlastgame == kBaseStartlastgame) settings.runstate = 0;
    if (settings.shiftkey != 1 && settings.shiftkey != 2) settings.shiftkey = 1;
    resolveJoystickActions();
    fillSettingOptionLists();
    fillKeyNameTexts();
    logVideoLine();
    if (startup.fmFound) logMessage(1, "Found SB or compatible sound card (for FM)");
    detectJoystick();
    // 22. to 27.
    if (loadEmulatorDefs() <= 0) {
        return fatalStop("No Emulators Found\n");
    }
    settings.curremu = usableCurremu(emulatorCount);
    int slot = settings.curremu;
    if (emulators[slot].supportsrot == 0) settings.disprot[slot] = 0;
    const EmulatorDef& mame = emulators[kMameSlot];
    std::string mameProgram = std::string(mame.path) + mame.exe;
    if (!dos::fileReadable(mameProgram.c_str())) {
        int code = fatalStop(mameMissing(mame.path));
        // here the front-end is started by tlvbios, which passes its arguments on
        std::fprintf(stderr, "In the cabinet directory: tlvbios run -mamepath '\\usr\\games' (the "
                             "quotes keep the backslashes from the shell)\n");
        return code;
    }
    std::string infoProgram = std::string(mame.path) + mame.infoExe;
    if (!dos::fileReadable(infoProgram.c_str())) {
        return fatalStop("The supplied 'info' exe - " + infoProgram +
                         "\nDoes not exist or is corrupt\n");
    }
    if (!emulators[settings.curremu].path[0])
        for (int i = 0; i < emulatorCount; ++i)
            if (emulators[i].path[0]) {
                settings.curremu = i;
                break;
            }
    slot = currentSlot();
    computeLayout(); // for the current emulator, not MAME's before the list was read
    // 28. to 30.
    int count = 0;
    int records = buildCatalogue(count, usableDisprot(slot), settings.lastgame[slot]);
    if (records < 0) return fatalStop(kGameListMemoryFailure, true);
    if (returnStart) recordReturn(argc == 4, startup.returnText.c_str());
    currentPlayHistory(); // the information window and the history views use it
    if (gameInfoList.text.empty() && loadInformationList(gameInfoList, "mameinfo.lst") <= 0) {
        return fatalStop("Unable to find or generate MAME information lists\n");
    }
    prepareRandomOrder(records > 0 ? records : 0);
    // 31. to 41.
    if (!allocBackdrop()) return fatalStop("Failed to allocate memory for backdrop\n");
    loadFirstPicture();
    if (!allocFrame()) {
        freeSurfaceMemory(); // the backdrop first
        return fatalStop("Failed to Allocate Memory for display\n");
    }
    loadOptionDefs();
    const EmulatorDef& current = currentEmulator();
    if (!returnStart && current.configfile[0] && !dos::fileExists(current.configfile)) {
        // the game is run without the menu's options, and nothing else says why
        logMessage(1, "No option menu %s: %s gets no options", current.configfile, current.name);
        std::fprintf(stderr, "No option menu %s in the cabinet directory: %s gets no options\n",
                     current.configfile, current.name);
    }
    loadOptionValues();
    showGameLcd(nullptr);
    if (!returnStart) setVideoMode();
    detectMouse();
    if (!initialiseText()) {
        return fatalStop("Failed to initialise display\n");
    }
    if (!startSound()) {
        settings.soundcard = 0;
        return fatalStop("The sound could not be started", true);
    }
    clearKeyStates();
    installKeyboardHook();
    startDisplay(startup.christmas);
    clampView(listRows);
    if (!returnStart) playSoundEffect(kSoundStartup);

    // 42.
    prepareLoop();
    // an empty view of an emulator with games (a history view, a custom list
    // or filters that hold none) has its games where they are
    if (!returnStart && catalogueCount == 0 && emulatorGameCount() == 0) tellWhereGamesGo();
    tellKeysNotRemapped();
    // a cabinet that cannot be written loses its settings and runs no game:
    // the player is told at once, not after a run that never happened
    std::string why;
    if (!dos::canWrite(settingsFile().c_str(), why)) {
        logMessage(0, "Cannot write the cabinet directory %s: %s", startDirectory, why.c_str());
        queueMessage("Cannot write the cabinet directory", why.c_str());
        std::string files[2];
        takeWriteFailure(files); // this one message tells of its files too
    }
    return shutdown(runBrowseLoop());
}
