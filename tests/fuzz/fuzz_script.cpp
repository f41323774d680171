// The scripted-input file. Every part of a file is checked at load, so the
// answer does not depend on the part played; an error names the line in a
// short, printable message; a part that loads plays only keys there are,
// buttons there are and points of the frame.
#include "tests/fuzz/fuzz_support.h"

#include "frontend/input/keyboard.h"
#include "platform/dos/dos.h"
#include "platform/input/input.h"
#include "platform/input/mouse.h"

#include <string>
#include <vector>

namespace {

std::vector<uint8_t> received;
void record(uint8_t byte) {
    received.push_back(byte);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = [] {
        tlvfuzz::cabinet();
        dos::useTestClock(2026, 5, 1, 12, 0, 0);
        inp::installKeyHandler(record);
        return true;
    }();
    (void)ready;
    std::string text(reinterpret_cast<const char*>(data), size);
    tlvfuzz::writeFile("keys.txt", text);
    const std::string file = tlvfuzz::cabinet() + "/keys.txt";
    int first = 0;
    for (int run = 1; run <= 3; ++run) {
        std::string error;
        int result = inp::loadScript(file.c_str(), run, keyNames, kKeyNames, error);
        tlvfuzz::check(result == 0 || result == -1, "a script loads or is refused");
        if (run == 1) first = result;
        tlvfuzz::check(result == first, "every part is checked whichever is played", text);
        if (result != 0) {
            tlvfuzz::check(error.find(file) != std::string::npos, "an error names the file", error);
            tlvfuzz::check(error.size() < file.size() + 160, "an error is short", error);
            for (char c : error)
                tlvfuzz::check(static_cast<unsigned char>(c) >= 0x20 && c != 0x7F,
                               "an error is printable", error);
            tlvfuzz::check(!inp::scriptRunning(), "a refused script plays nothing");
            continue;
        }
        // a few passes of the loop: the script's step, then the poll
        received.clear();
        for (int pass = 0; pass < 48 && (inp::scriptRunning() || inp::pendingKeys() > 0); ++pass) {
            inp::playScript();
            inp::deliverKeys();
            int x = 0, y = 0;
            if (inp::takeScriptedPointerTarget(x, y))
                tlvfuzz::check(x >= 0 && x <= 4095 && y >= 0 && y <= 4095,
                               "a move is a point of the frame", text);
            tlvfuzz::check((inp::mouseRead().buttons & ~7) == 0, "only pointer buttons there are",
                           text);
        }
        for (uint8_t b : received)
            tlvfuzz::check((b & 0x7F) != 0, "only keys with a scan code are played");
        inp::stopScript();
        inp::dropKeys();
        tlvfuzz::check(!inp::scriptedPointerAttached(), "a stopped script leaves no pointer");
    }
    return 0;
}
