/*
 * An empty `setMouseSensitivity`: callers link, and calling it changes nothing.
 */
#include "frontend/startup/pending.h"

void setMouseSensitivity() {}
