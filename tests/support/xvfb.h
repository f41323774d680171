// An X server of its own for a test: Xvfb on a display it picks itself.
#pragma once

#include <string>
#include <sys/types.h>

namespace tlvtest {

// Starts Xvfb (1024x768, -noreset: it keeps its modes between clients, as a
// cabinet's X server does) and sets DISPLAY to it; its pid, or -1 with the
// reason when there is none.
pid_t startXvfb(std::string& why);
void stopXvfb(pid_t xvfb);

} // namespace tlvtest
