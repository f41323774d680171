// Until the display host exists: no window, no keys, no frame.
#include "platform/video/host.h"

namespace vid {

void serviceHost() {}

bool takeKeyEvent(HostKeyEvent*) { return false; }

int writeShot(const char*) { return -1; }

} // namespace vid
