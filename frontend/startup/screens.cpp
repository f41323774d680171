// The screens of the browse loop, each registered by its own module.
#include "frontend/display/centring.h"
#include "frontend/display/gameinfo.h"
#include "frontend/display/patterns.h"
#include "frontend/display/viewers.h"
#include "frontend/display/windows.h"
#include "frontend/launch/filemenu.h"
#include "frontend/launch/romcheck.h"
#include "frontend/startup/categorymenu.h"
#include "frontend/startup/configpages.h"
#include "frontend/startup/loop.h"
#include "frontend/startup/menuactions.h"

// Calls each screen module's registration function, which gives the browse loop the states it can
// draw and handle. A new screen module needs its call added here. One call may bring several
// states: registerPopupMenus alone registers five.
void registerScreens() {
    registerMainListScreen();
    registerMessageBoxScreen();
    registerCentreScreen();
    registerTestPatternScreen();
    registerPopupMenus();
    registerCategoryMenu();
    registerViewerScreens();
    registerGameInfoScreen();
    registerFileMenuScreens();
    registerRomCheckScreen();
    registerConfigScreens();
}
