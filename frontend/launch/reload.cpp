#include "frontend/launch/reload.h"

#include "frontend/catalogue/catalogue.h"
#include "frontend/display/output.h"
#include "frontend/display/surface.h"
#include "frontend/display/windows.h"
#include "frontend/emulators/emulators.h"
#include "frontend/emulators/options.h"
#include "frontend/lcd/lcd.h"
#include "frontend/settings/log.h"
#include "frontend/settings/settings.h"
#include "frontend/sound/sound.h"
#include "frontend/state/browse.h"
#include "frontend/state/state.h"

int reloadGameList(bool reloadWindow) {
    int slot = currentSlot();
    if (reloadWindow) {
        const NoticeLine line{6, "Reloading Game List", settings.forecolour};
        showNoticeWindow(2, 3, 21, 6, titleText, &line, 1);
    }
    // the display surface gives its memory to the build meanwhile
    surface.frame = {};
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

int changeEmulator(int index) {
    if (index < 0) index = emulatorCount - 1;
    if (index >= emulatorCount) index = 0;
    const NoticeLine lines[2] = {{11, "Changing To:", 15},
                                 {13, emulators[index].name, settings.extracolour}};
    showNoticeWindow(2, 8, 20, 8, "Change Emu", lines, 2);
    // the outgoing emulator's view and option file get their changes now
    writeBack(catalogueCount);
    writeOptionFileSoundClosed();
    settings.curremu = index;
    loadOptionDefs();
    loadOptionValues();
    // its own catalogue as a start would build it: instantstart honoured,
    // the cursor on its last game
    int count = 0;
    int records = buildCatalogue(count, usableDisprot(index), settings.lastgame[index]);
    if (records < 0) showCatalogueFailure();
    prepareRandomOrder(records > 0 ? records : 0);
    showGameLcd(nullptr);
    // its own backdrop behind the menu until a game's picture comes
    showBackdrop();
    browse.pictureName = kBackdropShown;
    browse.pictureChanged = true;
    settings.lastgame[index] = -1;
    return index;
}

int writeOptionFileSoundClosed() {
    closeSoundForCommand(); // the sound device is closed meanwhile
    int result = writeOptionFile(false);
    reopenSoundAfterCommand();
    return result;
}
