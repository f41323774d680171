#include "frontend/savers/savers.h"

#include "frontend/settings/settings.h"

bool saverDue(int64_t idleTicks) {
    // 0 is never; a value below 0 from the file is taken as never too
    return settings.savertime > 0 && idleTicks / usableTicks() >= settings.savertime;
}

// The savers come with their own subsystem; until then the menu goes on.
int runSaver(int) {
    return 1;
}
