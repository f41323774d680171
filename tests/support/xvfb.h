// An X server of its own for a test: Xvfb on a display it picks itself.
#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

namespace tlvtest {

// Starts Xvfb (1024x768, -noreset: it keeps its modes between clients, as a
// cabinet's X server does, and takes a client after its last one left) with
// the further arguments, and sets DISPLAY to it; its pid, or -1 with the
// reason when there is none.
pid_t startXvfb(std::string& why, const std::vector<std::string>& more = {});
void stopXvfb(pid_t xvfb);

} // namespace tlvtest
