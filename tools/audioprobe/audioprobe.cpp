// Opens the default audio device as the menu would and closes it again.
// Prints the audio driver and exits 0, or the reason and exits 1.
#include "platform/audio/audio.h"

#include <cstdio>
#include <string>

int main() {
    std::string what;
    bool ok = aud::probeSdlDevice(what);
    std::printf("%s\n", what.c_str());
    return ok ? 0 : 1;
}
