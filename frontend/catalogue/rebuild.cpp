/*
 * Rebuilds the current emulator's catalogue while the menu runs, and composes the command line of
 * a names updater. A rebuild saves pending edits, builds from the disk, resets cursor, scroll
 * offset and random order, and only then reports a failure. The updater's command is only put
 * together here, not started.
 */
#include "frontend/catalogue/rebuild.h"

#include "frontend/catalogue/catalogue.h"
#include "frontend/display/surface.h"
#include "frontend/display/windows.h"
#include "frontend/emulators/emulators.h"
#include "frontend/settings/log.h"
#include "frontend/settings/settings.h"
#include "frontend/state/state.h"
#include "platform/dos/dos.h"

int reloadGameList(bool reloadWindow) {
    int slot = currentSlot();
    if (reloadWindow) {
        const NoticeLine line{6, "Reloading Game List", settings.forecolour};
        showNoticeWindow(2, 3, 21, 6, titleText, &line, 1);
    }
    // the display surface gives its memory to the build meanwhile
    surface.frame = {};
    // Dirty entries live only in memory and their positions belong to the present file, so they go
    // out before the catalogue is built again.
    writeBack(catalogueCount);
    int count = 0;
    int records = buildCatalogue(count, usableDisprot(slot), 0, true);
    listCursor = 0;
    settings.offset[slot] = 0;
    settings.lastgame[slot] = -1; // the picture follows the new cursor
    prepareRandomOrder(records > 0 ? records : 0);
    allocFrame();
    if (records < 0) showCatalogueFailure();
    return records;
}

void showCatalogueFailure() {
    logMessage(1, "Cannot build the game list of %s", currentEmulator().name);
    // the build's own text, in two lines that fit the box in 320x200
    showMessage("Failed to Allocate Memory", "for Game File List");
}

bool updateNamesCommand(const EmulatorDef& e, std::string& program, std::string& command) {
    program.clear();
    command.clear();
    if (!e.update[0]) return false;
    program = std::string(startDirectory) + e.update;
    for (const char* text : {program.c_str(), static_cast<const char*>(e.path),
                             static_cast<const char*>(e.rompathid)}) {
        if (!text[0]) continue;
        std::string word = dos::quoteWord(text);
        // An empty word means the text could not be quoted. The words gathered so far are dropped,
        // so false never comes with half a command, though program stays filled in.
        if (word.empty()) {
            logMessage(1, "Not running %s: a double quote in its words", e.update);
            command.clear();
            return false;
        }
        command += (command.empty() ? "" : " ") + word;
    }
    return true;
}
