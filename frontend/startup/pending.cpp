#include "frontend/startup/pending.h"

void saveMenuShot() {}
