// catver.ini: the reader's entries are bounded and unique, and the category
// list made from them finds each game again with its category and kinds.
#include "tests/fuzz/fuzz_support.h"

#include "frontend/catalogue/categories.h"
#include "frontend/catalogue/lists.h"
#include "platform/dos/dos.h"

#include <set>

// Takes the input bytes through a round trip: they become catver.ini, are parsed into entries,
// written out as category.lst and loaded again for lookup. The first loop checks each entry and
// queues it for the writer, so the last loop searches for the same entries. Input that yields no
// entries must still produce a list.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    tlvfuzz::cabinet();
    std::string text(reinterpret_cast<const char*>(data), size);
    tlvfuzz::writeFile("catver.ini", text);
    std::vector<CatverEntry> entries;
    tlvfuzz::check(readCatver("c:\\catver.ini", entries), "a catver.ini that exists is read");
    std::set<std::string> names;
    CategoryListWriter w;
    for (const CatverEntry& e : entries) {
        tlvfuzz::check(!e.name.empty() && e.name.size() <= 40, "a name of a set", e.name);
        tlvfuzz::check(names.insert(e.name).second, "each name once", e.name);
        tlvfuzz::check(!e.category.empty() && e.category.size() <= kCategoryNameMax,
                       "a category within its bound", e.category);
        tlvfuzz::check(e.category.find('\n') == std::string::npos, "one line", e.category);
        // The name is already in the set, so the first game gets 1 and the eighth gets 0.
        w.games.push_back({e.name, static_cast<int>(names.size() % 8)});
    }
    // Split in two because a hex escape would swallow the digit 1 after it.
    const std::string stamp = "\xD9"
                              "1:2:3::4/5/2000|";
    tlvfuzz::check(w.write(stamp, {"c:\\catver.ini"}) == 1, "the list is written");
    TextList list;
    tlvfuzz::check(dos::readWholeFile("c:\\category.lst", list.text), "the list is there");
    list.buildIndex();
    for (const CatverEntry& e : entries) {
        bool found = false;
        // One matching record is enough; name and category are compared in their recordField form.
        for (const TextList::Key& k : list.findAll(recordField(e.name)))
            found =
                found || TextList::field(list.text.c_str() + k.at, 1) == recordField(e.category);
        tlvfuzz::check(found, "every game is found with its category", e.name);
    }
    return 0;
}
