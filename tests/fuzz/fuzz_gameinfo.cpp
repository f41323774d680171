// The information window's reading of "mameinfo.lst": any held text gives
// records whose fields keep their sizes, and the window's rows.
#include "tests/fuzz/fuzz_support.h"

#include "frontend/catalogue/catalogue.h"
#include "frontend/catalogue/lists.h"
#include "frontend/display/gameinfo.h"

// Places the input directly in the shared gameInfoList and indexes it, then looks up three fixed
// names and those the index yields, checking the record and rows for each.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    tlvfuzz::cabinet();
    gameInfoList.clear();
    gameInfoList.text.assign(reinterpret_cast<const char*>(data), size);
    gameInfoList.buildIndex();
    int checked = 0;
    std::vector<std::string> names = {"", "X", "NOSUCH"};
    for (const TextList::Key& key : gameInfoList.index) {
        // Bounds the lookups for one input: the 101st key ends the loop.
        if (++checked > 100) break;
        // The name starts one past key.at: at 10 with size 4, it is characters 11 to 14.
        names.push_back(gameInfoList.text.substr(key.at + 1, key.size));
    }
    for (const std::string& n : names) {
        GameInfo g;
        // A name holding a zero byte is looked up only as far as that byte.
        findGameInfo(n.c_str(), g);
        tlvfuzz::check(g.resolution.size() <= 14 && g.year.size() <= 6 && g.control.size() <= 254 &&
                           g.manufacturer.size() <= 254,
                       "fields keep their sizes", n);
        tlvfuzz::check(gameInfoRows(g).size() == 13, "thirteen rows", n);
    }
    gameInfoList.clear();
    return 0;
}
