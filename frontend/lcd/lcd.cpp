#include "frontend/lcd/lcd.h"

#include "frontend/emulators/emulators.h"
#include "frontend/settings/settings.h"

LcdState lcdState;

void showGameLcd(const char* gameName) {
    if (gameName) {
        lcdState.shown = LcdShown::Game;
        lcdState.file = gameName;
    } else {
        lcdState.shown = LcdShown::Logo;
        lcdState.file = currentEmulator().lcdlogo;
    }
}

void showShutdownLcd() {
    lcdState.shown = LcdShown::Shutdown;
    lcdState.file = settings.lcdshutdown;
}
