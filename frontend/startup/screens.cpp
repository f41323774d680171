// The screens of the browse loop, each registered by its own module.
#include "frontend/display/windows.h"
#include "frontend/launch/filemenu.h"
#include "frontend/launch/romcheck.h"
#include "frontend/startup/loop.h"

void registerScreens() {
    registerMainListScreen();
    registerMessageBoxScreen();
    registerFileMenuScreens();
    registerRomCheckScreen();
}
