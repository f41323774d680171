#include "frontend/sound/sound.h"

void playSoundEffect(int) {}
