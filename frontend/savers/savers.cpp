#include "frontend/savers/savers.h"

#include "frontend/settings/settings.h"

bool saverDue(int64_t idleTicks) {
    return settings.savertime != 0 && idleTicks / usableTicks() >= settings.savertime;
}

// The savers come with their own subsystem; until then the menu goes on.
int runSaver(int) {
    return 1;
}
