// Emulator definition files (".app") with the configuration file their
// path-type keys look values up in, and the per-game remap file (".rmp").
#include "tests/fuzz/fuzz_support.h"

#include "frontend/catalogue/catalogue.h"
#include "frontend/emulators/emulators.h"
#include "frontend/settings/settings.h"

#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    tlvfuzz::cabinet();
    std::vector<std::string> parts = tlvfuzz::pieces(data, size, 3);
    tlvfuzz::writeFile("FUZZ.app", parts[0]);
    // the .app names path c:\emu and ini emu.ini to reach this one
    tlvfuzz::writeFile("emu/emu.ini", parts.size() > 1 ? parts[1] : "");
    tlvfuzz::writeFile("FUZZ/GAME.rmp", parts.size() > 2 ? parts[2] : "");
    int n = loadEmulatorDefs();
    tlvfuzz::check(n >= 1 && n <= kEmulatorSlots, "a count of slots");
    for (int slot = 0; slot < n; ++slot) {
        const EmulatorDef& e = emulators[slot];
        tlvfuzz::check(std::memchr(e.name, 0, sizeof e.name) &&
                           std::memchr(e.path, 0, sizeof e.path) &&
                           std::memchr(e.rompathid, 0, sizeof e.rompathid),
                       "text fields end inside their capacity");
    }
    settings.curremu = n - 1;
    char remaps[512];
    std::memset(&gameCatalogue[0], 0, sizeof gameCatalogue[0]);
    std::strcpy(gameCatalogue[0].name, "GAME");
    gameRemapList(0, remaps);
    tlvfuzz::check(std::strlen(remaps) < sizeof remaps, "a remap list fits");
    settings.curremu = 0;
    emulatorCount = 1;
    return 0;
}
