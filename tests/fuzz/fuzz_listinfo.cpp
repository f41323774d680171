// MAME's "-listinfo" listing (or, with a first byte "<", its "-listxml"
// listing). Build then parse: the records written for every game are found
// again by name and give back their fields.
#include "tests/fuzz/fuzz_support.h"

#include "frontend/catalogue/catalogue.h"
#include "frontend/catalogue/infolists.h"
#include "frontend/catalogue/lists.h"
#include "platform/dos/dos.h"

#include <algorithm>

namespace {

// Each call builds its own one-record lists from the game the parser hands over, so only the count
// carries over to the next game.
struct Checker : GameSink {
    void game(const GameInfo& g) override {
        std::string r[4];
        formatGameRecords(g, r);
        TextList names, info;
        names.text = r[0];
        names.buildIndex();
        info.text = r[3];
        info.buildIndex();
        for (int i = 0; i < 4; ++i)
            tlvfuzz::check(std::count(r[i].begin(), r[i].end(), '^') == (r[i].empty() ? 0 : 1),
                           "one record start to a record", r[i]);
        // The key is taken from the written record, not from g, so the lookups use the name as the
        // format left it.
        std::string name = TextList::field(r[0].c_str(), 0);
        const char* rec = names.find(name);
        // The list holds one record starting at offset 0, so the right hit is the very start of
        // the text.
        tlvfuzz::check(rec == names.text.c_str(), "the names record is found by its name", r[0]);
        tlvfuzz::check(TextList::field(rec, 1) == recordField(g.description),
                       "the description reads back", r[0]);
        tlvfuzz::check(info.find(name) == info.text.c_str(), "the information record is found",
                       r[3]);
        // gameInformation is given no list: it looks in the global gameInfoList, so the one-record
        // list stands there for the call and the old one is put back straight after.
        std::swap(gameInfoList, info);
        GameInfo back;
        bool found = gameInformation(name.c_str(), back);
        std::swap(gameInfoList, info);
        tlvfuzz::check(found, "the information record reads back", r[3]);
        passesFilters(back, 0);
        ++games;
    }
    long games = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    tlvfuzz::cabinet();
    tlvfuzz::writeFile("listing.txt", std::string(reinterpret_cast<const char*>(data), size));
    bool xml = size > 0 && data[0] == '<';
    dos::File* in = dos::fileOpen("listing.txt", xml ? "rb" : "r");
    if (!in) return 0;
    Checker sink;
    bool banner = false;
    long n = xml ? parseListXml(in, sink) : parseListInfo(in, sink, banner, false);
    dos::fileClose(in);
    // A negative n is accepted whatever number of games reached the sink before it.
    tlvfuzz::check(n < 0 || n == sink.games, "every game counted is given to the sink");
    return 0;
}
