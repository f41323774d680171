/*
 * Runs a four-item menu that brings zip archives from a chosen drive into the current emulator's
 * directory, unpacks an emulator update, runs the drive's UPDATE.BAT or passes control to the
 * screen shot maker. Adding is spread over many calls: fileMenuAction counts the archives, keeps
 * the first hundred names and enters the adding state, whose handler addRomStep then deals with
 * one archive per call until finishAdding ends the run. These steps share romAdding, the current
 * batch of names, its start number and the two tallies. freeRomAddingList resets them together, so
 * it has to run before a new count is stored and after the last result has been read.
 */
#include "frontend/launch/filemenu.h"

#include "common/text.h"
#include "frontend/catalogue/catalogue.h"
#include "frontend/catalogue/rebuild.h"
#include "frontend/commands/commands.h"
#include "frontend/display/surface.h"
#include "frontend/display/textlayout.h"
#include "frontend/display/windows.h"
#include "frontend/emulators/emulators.h"
#include "frontend/emulators/todaysmame.h"
#include "frontend/input/keyboard.h"
#include "frontend/launch/makeshots.h"
#include "frontend/launch/reload.h"
#include "frontend/settings/log.h"
#include "frontend/settings/settings.h"
#include "frontend/state/browse.h"
#include "frontend/state/screens.h"
#include "platform/dos/dos.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <vector>

// count is the total found when adding began and next runs on across all passes, so next -
// passStart is the index into archives.
RomAdding romAdding;

namespace {

constexpr int kMain = 1; // the main font of drawText

// the archives of one pass over the stick; the next hundred follow
constexpr int kMaxArchives = 100;
constexpr int kFileMenuItems = 4;
std::vector<std::string> archives;
int passStart = 0; // the stick's number of the first archive of the pass
int added = 0, notAdded = 0;
// Set once when adding starts, so that one run names all its archives by the same rule.
bool lowerCaseNames = false; // the emulator opens lower-case names only
int fileMenuSelected = 0;

std::string emulatorName() {
    return currentEmulator().name;
}

// "A:NAME.ZIP" as one word of a command line (empty: not to be run).
std::string driveWord(const std::string& name) {
    return dos::quoteWord(std::string(1, fileMenuDrive()) + ":" + name);
}

// Runs a command with its output into c:\mx$.tmp; 0, or the reason it
// failed from the last line it printed.
int runQuiet(std::string command, std::string& why) {
    command += " >c:\\mx$.tmp";
    int result = runCommandDirectly(command.c_str(), 0);
    why.clear();
    if (result != 0) {
        std::string out;
        readOutsideFile("c:\\mx$.tmp", out, textFileBound);
        // Line ends at the end of the output go first; otherwise the last line taken below would
        // be empty.
        while (!out.empty() && (out.back() == '\n' || out.back() == '\r'))
            out.pop_back();
        // Output of a single line has no newline left: find_last_of gives npos, npos + 1 wraps to
        // 0, and the whole text is kept.
        why = out.substr(out.find_last_of('\n') + 1);
        // Programs put their own name and the file before the cause, so "cp: a.zip: No space left"
        // becomes "No space left".
        if (size_t colon = why.rfind(": "); colon != std::string::npos) why = why.substr(colon + 2);
        if (why.empty()) why = "exit code " + std::to_string(result);
    }
    dos::fileDelete("c:\\mx$.tmp");
    return result;
}

// The stick's zip archives from number skip on, at most max of them (their
// host names); the number of all of them.
int listStickArchives(char drive, int skip, int max, std::vector<std::string>& names) {
    // The search runs to the end even when max names are held, because the caller needs the total.
    // With 250 archives, skip 100 and max 100, it keeps numbers 100 to 199 and returns 250. Passes
    // join up without gaps only if the directory is listed in the same order each time.
    names.clear();
    // "A:*.zip" is seven characters, so eight bytes hold it exactly with its terminating null.
    char pattern[8];
    std::snprintf(pattern, sizeof pattern, "%c:*.zip", drive);
    dos::FindData fd;
    int total = 0;
    for (int r = dos::findFirst(pattern, dos::AttrArchive | dos::FindNamesOnly, fd); r == 0;
         r = dos::findNext(fd), ++total)
        if (total >= skip && static_cast<int>(names.size()) < max) names.push_back(fd.longName);
    dos::findClose(fd);
    return total;
}

// A stick name as the log and the window show it: control bytes as '?'.
std::string shownName(std::string name) {
    // The cast matters where char is signed: bytes from 128 up would be negative there, count as
    // below 32 and turn every accented letter into question marks.
    for (char& c : name)
        if (static_cast<unsigned char>(c) < 32 || c == 127) c = '?';
    return name;
}

// Why a stick file cannot be added, or empty. Its name becomes a file and a
// word of the emulator's command line: it must stay one plain name in the
// destination, fit the catalogue's name field and not read as an option.
std::string refusal(const std::string& name) {
    for (char c : name)
        if (static_cast<unsigned char>(c) < 32 || c == 127)
            return "a control character in the name";
    if (name.find_first_of("\\/:") != std::string::npos) return "a \\, / or : in the name";
    if (name[0] == '.') return "a name beginning with .";
    if (name[0] == '-') return "a name beginning with -, which the emulator takes for an option";
    if (name.find('"') != std::string::npos)
        return "a \" in the name, which no command line can hold";
    // Only the part before the last dot is measured: "pacman.zip" counts as 6 characters. One byte
    // of the name field is kept for the terminating null.
    size_t dot = name.rfind('.');
    std::string stem = dot == std::string::npos ? name : name.substr(0, dot);
    if (stem.size() > sizeof(GameEntry::name) - 1)
        return "a name longer than the " + std::to_string(sizeof(GameEntry::name) - 1) +
               " characters of a game name";
    // The drive is asked last, after the checks that need nothing but the text of the name.
    std::string kind = dos::fileKind((std::string(1, fileMenuDrive()) + ":" + name).c_str(), false);
    if (!kind.empty()) return kind + ", not a file";
    return "";
}

void finishAdding() {
    char counts[48];
    std::snprintf(counts, sizeof counts, "%d added, %d not added", added, notAdded);
    // Kept in locals because freeRomAddingList sets both tallies to zero before they are needed
    // again below.
    int failed = notAdded;
    bool rebuild = added > 0;
    showTextWindow("Add ROMS", rebuild ? "Updating List" : "Nothing added", counts);
    freeRomAddingList();
    uiState = kStateFileMenu;
    int slot = currentSlot();
    // the list changes only by what was added
    if (rebuild) {
        // A position in the old list need not mean the same game after the reload, so the last
        // game, the cursor and the scroll offset all return to the top.
        settings.lastgame[slot] = 0;
        reloadGameList(false); // its own window says so
        listCursor = 0;
        settings.offset[slot] = 0;
    }
    if (failed > 0) showMessage(counts, "The log says why");
}

void fileMenuHandler() {
    // All four items are visible at once, so the scroll offset that moveListCursor works on is a
    // throwaway starting at 0 on each call.
    int first = 0;
    moveListCursor(fileMenuSelected, kFileMenuItems, first, kFileMenuItems, browse.actions);
    if (browse.actions[runAction(settings.playercontrol)]) fileMenuAction(fileMenuSelected);
}

void closeFileMenu() {
    returnFromWindow(kStateFileMenu);
}

void drawControlMenuBehind() {
    if (stateIsBuilt(kStateControlMenu)) uiStates[kStateControlMenu].draw();
}

} // namespace

char fileMenuDrive() {
    return static_cast<char>('A' + usableOption(settings.filedrive, kBaseFiledrive, 26));
}

std::string romDestination() {
    const EmulatorDef& e = currentEmulator();
    std::string dest;
    if (e.zippath[0]) {
        dest = e.zippath;
    } else if (e.singlegame[0]) {
        dest = e.singlegame;
    } else if (e.rompathid[0]) {
        // A leading '@' is not part of the directory, and only the first of several entries
        // counts: "@roms;samples" gives "roms", which under the path "c:\mame" becomes
        // "c:\mame\roms".
        std::string ids = e.rompathid[0] == '@' ? e.rompathid + 1 : e.rompathid;
        dest = ids.substr(0, ids.find(';'));
    }
    std::string path = e.path;
    // With no entry, or one that begins with a dot, the emulator's own path is the destination.
    if (dest.empty() || dest[0] == '.') {
        dest = path;
    } else {
        // A leading slash or a letter and colon makes it absolute. The cast is needed because
        // isalpha is undefined for negative values.
        bool absolute = dest[0] == '\\' || dest[0] == '/' ||
                        (dest.size() >= 2 && std::isalpha(static_cast<unsigned char>(dest[0])) &&
                         dest[1] == ':');
        if (!absolute) {
            if (!path.empty() && path.back() != '\\' && path.back() != '/') path += '\\';
            dest = path + dest;
        }
    }
    // normaliseDirectory edits a character buffer in place; the two extra bytes leave room for a
    // trailing backslash and the null.
    std::vector<char> buffer(dest.begin(), dest.end());
    buffer.resize(dest.size() + 2, '\0');
    normaliseDirectory(buffer.data(), static_cast<int>(buffer.size()));
    return buffer.data();
}

void drawFileMenu() {
    // Static because registerWindow is handed the window and the address of count, which must
    // still exist after this function returns.
    static PopupWindow window;
    static int count = kFileMenuItems;
    char drive = fileMenuDrive();
    char title[40];
    if (drive == 'A' || drive == 'B')
        std::snprintf(title, sizeof title, "Insert Disk into %c:", drive);
    else
        std::snprintf(title, sizeof title, "Using Disk %c:", drive);
    setWindowRect(window, 3, 6, 23, 5 + kFileMenuItems, 0, 0);
    window.firstRowY = rowPixelY(8);
    window.pointerHandler = listPointerHandler;
    registerWindow(window, &fileMenuSelected, &count);
    // The adding state is drawn by this function too, so the opening effect is asked for only
    // while the menu itself is the current state.
    drawWindow(window, currentScheme.windowColour, true,
               browse.opening && uiState == kStateFileMenu, title);
    drawCursorBar(fileMenuSelected, 0, 21, 4, 8); // the window's inner columns
    std::string items[kFileMenuItems] = {"Add ROMS to " + emulatorName(),
                                         "Update " + emulatorName(), "UPDATE.BAT",
                                         "Make Screen Shots"};
    // Cut to the 20 inner columns of the window. "Add ROMS to " takes 12 of them, which leaves 8
    // for the emulator's name.
    for (int i = 0; i < kFileMenuItems; ++i)
        drawText(4, 8 + i, items[i].substr(0, 20).c_str(), settings.forecolour, true, 0, 0, kMain);
    drawFooter(kFooterClose, 9 + kFileMenuItems, 3, 23);
}

// Item 0 only prepares the adding run and returns; the copying happens later in addRomStep. Items
// 1 and 2 wait here for their command to finish.
void fileMenuAction(int item) {
    char drive = fileMenuDrive();
    const EmulatorDef& e = currentEmulator();
    if (item == 0) {
        showTextWindow("File Menu", "Adding ROMS");
        freeRomAddingList();
        // The error flag is cleared before the drive is touched, so that what is tested afterwards
        // belongs to this listing and not to an earlier access. Items 1 and 2 do the same.
        dos::criticalErrorClear();
        int count = listStickArchives(drive, 0, kMaxArchives, archives);
        if (dos::criticalErrorTest()) {
            freeRomAddingList();
            showReadError();
            return;
        }
        // With no archives the state does not change and the user stays in the menu.
        if (count == 0) {
            freeRomAddingList();
            return;
        }
        listCursor = 0;
        settings.offset[currentSlot()] = 0;
        romAdding.count = count;
        romAdding.next = 0;
        lowerCaseNames = e.lowercase == 1 || (currentSlot() == kMameSlot && isTodaysMame());
        enterState(kStateAddingRoms);
        return;
    }
    if (item == 1) {
        char text[64];
        std::snprintf(text, sizeof text, "Unzipping %s", e.name);
        showTextWindow("File Menu", text);
        // The update is named after the emulator's program: "mame.exe" on drive A is looked for as
        // "A:mame.zip".
        std::string exe = e.exe;
        size_t dot = exe.find_last_of('.');
        std::string archive = (dot == std::string::npos ? exe : exe.substr(0, dot)) + ".zip";
        std::string update = std::string(1, drive) + ":" + archive;
        dos::criticalErrorClear();
        std::string word = dos::quoteWord(update);
        if (!word.empty() && dos::fileExists(update.c_str())) {
            // pkunzip is given no target and unpacks into the current directory, hence the change
            // to the emulator's path and back again.
            std::string before = dos::currentDirectory();
            dos::changeDirectory(e.path);
            std::string command = "pkunzip " + word + " /d /n >c:\\x.tmp";
            int result = runCommandDirectly(command.c_str(), 0);
            dos::fileDelete("c:\\x.tmp");
            dos::changeDirectory(before.c_str());
            if (!dos::criticalErrorTest() && result == 0) {
                returnFromWindow(kStateFileMenu);
                return;
            }
        }
        showReadError();
        return;
    }
    if (item == 3) {
        makeScreenShots();
        return;
    }
    if (item == 2) {
        showTextWindow("File Menu", "Running UPDATE");
        std::string batch = std::string(1, drive) + ":UPDATE.BAT";
        dos::criticalErrorClear();
        // The order of the tests counts: a missing batch file is not run, and the error flag is
        // read only after the run.
        if (dos::fileExists(batch.c_str()) && runCommandDirectly(batch.c_str(), 0) == 0 &&
            !dos::criticalErrorTest()) {
            uiState = kStateMainList;
            return;
        }
        showReadError();
    }
}

namespace {

// Adds one archive of the stick; false when it was not added (logged).
bool addArchive(const std::string& name) {
    std::string why = refusal(name);
    if (!why.empty()) {
        logMessage(0, "Not added: %s: %s", shownName(name).c_str(), why.c_str());
        return false;
    }
    std::string dest = romDestination();
    std::string source = driveWord(name);
    // the emulator looks for "pacman.zip", which "PACMAN.ZIP" is not on Linux
    std::string copied = lowerCaseNames ? txt::lower(name) : name;
    // The names come from a "*.zip" search, so there is a dot to cut at. The stem becomes the
    // directory of an unpacked archive: "pacman.zip" goes into "pacman".
    std::string stem = copied.substr(0, copied.rfind('.'));
    std::string before = dos::currentDirectory();
    std::string shownSource = std::string(1, fileMenuDrive()) + ":\\" + name;
    int result = 0;
    // An emulator that reads zip files gets the archive copied whole; for the others it is
    // unpacked into a directory of its own below the destination.
    if (currentEmulator().zipfiles == 1) {
        result = runQuiet("copy " + source + " " + dos::quoteWord(dest + copied) + " /Y", why);
        if (result != 0)
            logMessage(0, "Cannot copy %s to %s: %s", shownSource.c_str(), dest.c_str(),
                       why.c_str());
        return result == 0;
    }
    if (dos::changeDirectory(dest.c_str()) != 0) {
        logMessage(0, "Cannot unpack %s into %s: no such directory", shownSource.c_str(),
                   dest.c_str());
        return false;
    }
    // The result is not looked at because the directory may exist already; whether it can be
    // entered is what decides.
    dos::makeDirectory(stem.c_str());
    if (dos::changeDirectory(stem.c_str()) != 0) {
        why = "cannot make the directory " + stem;
        result = -1;
    } else {
        result = runQuiet("pkunzip " + source + " /d /n", why);
    }
    if (result != 0)
        logMessage(0, "Cannot unpack %s into %s%s: %s", shownSource.c_str(), dest.c_str(),
                   stem.c_str(), why.c_str());
    // Reached after success and failure alike, so the working directory is put back in both cases.
    dos::changeDirectory(before.c_str());
    return result == 0;
}

} // namespace

void addRomStep() {
    if (romAdding.next >= romAdding.count) {
        finishAdding();
        return;
    }
    // a pass holds a hundred archives: the next hundred follow until the stick is done
    if (romAdding.next - passStart >= static_cast<int>(archives.size())) {
        // Once the first hundred are done, next is 100 and passStart 0; passStart then moves to
        // 100 and the index into the new batch begins at 0 again.
        passStart = romAdding.next;
        listStickArchives(fileMenuDrive(), passStart, kMaxArchives, archives);
        if (archives.empty()) { // the stick changed under us
            romAdding.count = romAdding.next;
            finishAdding();
            return;
        }
    }
    // A reference into archives, which finishAdding empties, so it must not be used after that
    // call.
    const std::string& name = archives[static_cast<size_t>(romAdding.next - passStart)];
    std::string shown = shownName(name.substr(0, name.rfind('.')));
    char adding[96], progress[32];
    std::snprintf(adding, sizeof adding, "Adding %s", shown.c_str());
    std::snprintf(progress, sizeof progress, "%d of %d", romAdding.next + 1, romAdding.count);
    showTextWindow("Add ROMS", adding, progress);
    if (addArchive(name))
        ++added;
    else
        ++notAdded;
    ++romAdding.next;
    // Ending in the same step as the last archive spares an extra pass; the test at the top covers
    // a call that finds nothing left to do.
    if (romAdding.next >= romAdding.count) finishAdding();
}

void freeRomAddingList() {
    // clear alone would keep the memory of the vector, so shrink_to_fit asks for it to be given
    // back.
    archives.clear();
    archives.shrink_to_fit();
    romAdding = RomAdding();
    passStart = added = notAdded = 0;
}

// The menu row redraws the control menu beneath itself, while the adding row draws only the file
// menu. Calling the adding row's handler is what moves the run forward.
void registerFileMenuScreens() {
    UiStateRow menu{[] {
                        drawControlMenuBehind();
                        drawFileMenu();
                    },
                    fileMenuHandler, closeFileMenu};
    menu.overMainScreen = true;
    registerUiState(kStateFileMenu, menu);
    // adding has no input: one archive a pass, until the list is done
    UiStateRow adding{drawFileMenu, addRomStep, nullptr};
    adding.overMainScreen = true;
    registerUiState(kStateAddingRoms, adding);
}
