#include "frontend/launch/filemenu.h"

#include "frontend/catalogue/catalogue.h"
#include "frontend/catalogue/discovery.h"
#include "frontend/catalogue/rebuild.h"
#include "frontend/commands/commands.h"
#include "frontend/display/surface.h"
#include "frontend/display/textlayout.h"
#include "frontend/display/windows.h"
#include "frontend/emulators/emulators.h"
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

RomAdding romAdding;

namespace {

constexpr int kMain = 1; // the main font of drawText

constexpr int kMaxArchives = 100;
constexpr int kFileMenuItems = 4;
std::vector<FoundFile> archives;
int fileMenuSelected = 0;

std::string emulatorName() {
    return currentEmulator().name;
}

// "A:NAME.ZIP" as one word of a command line (empty: not to be run).
std::string driveWord(const std::string& name) {
    return dos::quoteWord(std::string(1, fileMenuDrive()) + ":" + name);
}

void runQuiet(std::string command) {
    command += " >c:\\mx$.tmp";
    runCommandDirectly(command.c_str(), 0);
    dos::fileDelete("c:\\mx$.tmp");
}

void finishAdding() {
    showTextWindow("Add ROMS", "Updating List");
    freeRomAddingList();
    uiState = kStateFileMenu;
    int slot = currentSlot();
    settings.lastgame[slot] = 0;
    reloadGameList(false); // its own window says so
    listCursor = 0;
    settings.offset[slot] = 0;
}

void fileMenuHandler() {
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
        std::string ids = e.rompathid[0] == '@' ? e.rompathid + 1 : e.rompathid;
        dest = ids.substr(0, ids.find(';'));
    }
    std::string path = e.path;
    if (dest.empty() || dest[0] == '.') {
        dest = path;
    } else {
        bool absolute = dest[0] == '\\' || dest[0] == '/' ||
                        (dest.size() >= 2 && std::isalpha(static_cast<unsigned char>(dest[0])) &&
                         dest[1] == ':');
        if (!absolute) {
            if (!path.empty() && path.back() != '\\' && path.back() != '/') path += '\\';
            dest = path + dest;
        }
    }
    std::vector<char> buffer(dest.begin(), dest.end());
    buffer.resize(dest.size() + 2, '\0');
    normaliseDirectory(buffer.data(), static_cast<int>(buffer.size()));
    return buffer.data();
}

void drawFileMenu() {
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
    drawWindow(window, currentScheme.windowColour, true,
               browse.opening && uiState == kStateFileMenu, title);
    drawCursorBar(fileMenuSelected, 0, 21, 4, 8); // the window's inner columns
    std::string items[kFileMenuItems] = {"Add ROMS to " + emulatorName(),
                                         "Update " + emulatorName(), "UPDATE.BAT",
                                         "Make Screen Shots"};
    for (int i = 0; i < kFileMenuItems; ++i)
        drawText(4, 8 + i, items[i].substr(0, 20).c_str(), settings.forecolour, true, 0, 0, kMain);
    drawFooter(kFooterClose, 9 + kFileMenuItems, 3, 23);
}

void fileMenuAction(int item) {
    char drive = fileMenuDrive();
    const EmulatorDef& e = currentEmulator();
    if (item == 0) {
        showTextWindow("File Menu", "Adding ROMS");
        archives.assign(kMaxArchives, FoundFile());
        int count = 0;
        char pattern[8];
        std::snprintf(pattern, sizeof pattern, "%c:*.zip", drive);
        dos::criticalErrorClear();
        findFiles(archives.data(), count, pattern, 0x20, kFoundZip, kMaxArchives);
        if (dos::criticalErrorTest()) {
            freeRomAddingList();
            showReadError();
            return;
        }
        if (count == 0) {
            freeRomAddingList();
            return;
        }
        listCursor = 0;
        settings.offset[currentSlot()] = 0;
        romAdding.count = count;
        romAdding.next = 0;
        enterState(kStateAddingRoms);
        return;
    }
    if (item == 1) {
        char text[64];
        std::snprintf(text, sizeof text, "Unzipping %s", e.name);
        showTextWindow("File Menu", text);
        std::string exe = e.exe;
        size_t dot = exe.find_last_of('.');
        std::string archive = (dot == std::string::npos ? exe : exe.substr(0, dot)) + ".zip";
        std::string update = std::string(1, drive) + ":" + archive;
        dos::criticalErrorClear();
        std::string word = dos::quoteWord(update);
        if (!word.empty() && dos::fileExists(update.c_str())) {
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
        if (dos::fileExists(batch.c_str()) && runCommandDirectly(batch.c_str(), 0) == 0 &&
            !dos::criticalErrorTest()) {
            uiState = kStateMainList;
            return;
        }
        showReadError();
    }
}

void addRomStep() {
    if (romAdding.next >= romAdding.count) {
        finishAdding();
        return;
    }
    const FoundFile& f = archives[static_cast<size_t>(romAdding.next)];
    char adding[96], progress[32];
    std::snprintf(adding, sizeof adding, "Adding %s", f.name);
    std::snprintf(progress, sizeof progress, "%d of %d", romAdding.next + 1, romAdding.count);
    showTextWindow("Add ROMS", adding, progress);
    std::string dest = romDestination();
    // the archive keeps the name it has on the stick: the emulator looks for
    // "pacman.zip", which an upper-cased "PACMAN.zip" is not on Linux
    std::string stem = f.description[0] ? f.description : f.name;
    std::string source = driveWord(stem + ".zip");
    std::string before = dos::currentDirectory();
    bool moved = false;
    if (!source.empty()) {
        if (currentEmulator().zipfiles == 1) {
            std::string target = dos::quoteWord(dest);
            if (!target.empty()) runQuiet("copy " + source + " " + target + " /Y");
        } else if (dos::changeDirectory(dest.c_str()) == 0) {
            moved = true;
            dos::makeDirectory(stem.c_str());
            if (dos::changeDirectory(stem.c_str()) == 0) runQuiet("pkunzip " + source + " /d /n");
        }
    }
    if (moved) dos::changeDirectory(before.c_str());
    ++romAdding.next;
    if (romAdding.next >= romAdding.count) finishAdding();
}

void freeRomAddingList() {
    archives.clear();
    archives.shrink_to_fit();
    romAdding = RomAdding();
}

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
