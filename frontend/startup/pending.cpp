#include "frontend/startup/pending.h"

void saveMenuShot() {}
void setMouseSensitivity() {}
