// Catalogue files (".rms", also the old kinds the conversion takes) and the
// random-order file (".rnd"). The write-back of changed records only ever
// writes records the file holds: the file never grows.
#include "tests/fuzz/fuzz_support.h"

#include "frontend/catalogue/catalogue.h"
#include "frontend/settings/settings.h"
#include "frontend/state/state.h"

#include <filesystem>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    tlvfuzz::cabinet();
    tlvfuzz::clearCabinet();
    std::vector<std::string> parts = tlvfuzz::pieces(data, size, 2);
    std::string rms = parts[0];
    int mode = rms.empty() ? 0 : static_cast<unsigned char>(rms[0]) % 4;
    tlvfuzz::writeFile("MAME.rms", rms);
    tlvfuzz::writeFile("MAME.rnd", parts.size() > 1 ? parts[1] : "");
    convertCatalogueFiles();
    std::string path = tlvfuzz::cabinet() + "/MAME.rms";
    int n = countCatalogueFile("MAME.rms");
    std::error_code ec;
    uintmax_t before = std::filesystem::file_size(path, ec);
    if (ec) return 0; // the conversion put nothing in its place
    settings.disprot[0] = mode;
    loadView(mode);
    listCursor = 0;
    cycleGameClass();
    for (int i = 0; i < catalogueCount; ++i)
        gameCatalogue[i].dirty = 1;
    writeBack(catalogueCount);
    moveGameToList(3);
    tlvfuzz::check(std::filesystem::file_size(path, ec) == before,
                   "the write-back never grows the file");
    clampView(20);
    returnStart = true;
    prepareRandomOrder(n);
    returnStart = false;
    for (int i = 0; i < 3; ++i)
        nextRandomGame();
    settings.lastcustom[0] = 0;
    return 0;
}
