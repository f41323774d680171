#include "frontend/lcd/lcd.h"

void showGameLcd(const char*) {}
