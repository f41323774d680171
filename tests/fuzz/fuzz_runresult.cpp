// The run's own output, read at the return start for its result line and
// its error lines: as it comes, and (inputs beginning with "P") with 3 MB of
// an emulator's chatter between its first line and the rest, so that only
// its ends are read. The rate shown is printable and fits its 30 characters,
// a rate is only ever taken from a rate line, and the file is gone after.
#include "tests/fuzz/fuzz_support.h"

#include "frontend/display/windows.h"
#include "frontend/emulators/emulators.h"
#include "frontend/launch/launch.h"
#include "tests/support/mame.h"

#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool ready = false;
    tlvfuzz::cabinet();
    if (!ready) {
        tlvtest::useBuiltInMame();
        ready = true;
    }
    std::string text(reinterpret_cast<const char*>(data), size);
    if (!text.empty() && text[0] == 'P') {
        size_t nl = text.find('\n');
        std::string chatter;
        while (chatter.size() < (3u << 20))
            chatter += "frame skipped\n";
        text.insert(nl == std::string::npos ? text.size() : nl + 1, chatter);
    }
    const char* file = currentEmulator().lowlevelredir == 1 ? "m.tmp" : "m$.tmp";
    tlvfuzz::writeFile(file, text);
    char fps[31];
    std::memset(fps, 'x', sizeof fps);
    int result = checkRunResult(fps);
    tlvfuzz::check(result == 0 || result == 1, "the result is 0 or 1");
    size_t n = strnlen(fps, sizeof fps);
    tlvfuzz::check(n <= 30, "the rate fits its 30 characters");
    for (size_t i = 0; i < n; ++i)
        tlvfuzz::check(fps[i] >= 32 && fps[i] <= 126, "the rate is printable", fps);
    bool rateLine = text.find("Average FPS:") != std::string::npos ||
                    text.find("Average speed:") != std::string::npos;
    tlvfuzz::check(n == 0 || rateLine, "a rate comes from a rate line", fps);
    tlvfuzz::check(n == 0 || result == 1, "a run with a rate went well");
    tlvfuzz::check(tlvfuzz::readFile(file).empty(), "the output file is gone after");
    errorWindowText[0] = errorWindowText[1] = "";
    return 0;
}
