// The information list as it is read back from "mameinfo.lst" (by the
// information window and the filters), and "mame.lst" records as the
// catalogue names games with them.
#include "tests/fuzz/fuzz_support.h"

#include "frontend/catalogue/catalogue.h"
#include "frontend/catalogue/lists.h"
#include "frontend/settings/settings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    tlvfuzz::cabinet();
    gameInfoList.clear();
    gameInfoList.text.assign(reinterpret_cast<const char*>(data), size);
    gameInfoList.buildIndex();
    int checked = 0;
    for (const TextList::Key& key : gameInfoList.index) {
        if (++checked > 200) break;
        std::string name = gameInfoList.text.substr(key.at + 1, key.size);
        GameInfo g;
        tlvfuzz::check(gameInformation(name.c_str(), g) || name.find('\0') != std::string::npos,
                       "an indexed record is found", name);
        for (int list = 0; list < kCustomLists; ++list)
            passesFilters(g, list);
        for (int k = 0; k < 8; ++k)
            TextList::field(gameInfoList.text.c_str() + key.at, k);
    }
    gameInfoList.clear();
    return 0;
}
