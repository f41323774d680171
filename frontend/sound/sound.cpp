#include "frontend/sound/sound.h"

void playSoundEffect(int) {}

bool startSound() {
    return true;
}
void stopSound() {}
void beep(int) {}
