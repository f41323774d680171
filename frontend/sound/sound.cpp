#include "frontend/sound/sound.h"

void playSoundEffect(int) {}
void playWindowSound() {
    playSoundEffect(kSoundWindow);
}

bool startSound() {
    return true;
}
void stopSound() {}
void beep(int) {}

int soundUpdateCount = 0;
void updateSound() {
    ++soundUpdateCount;
}
