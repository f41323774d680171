// Names files (".nms", and clone files in the same syntax). Build then
// parse: every line gives one record, found again by its name, whose
// separators all come from the format. A file over the bound is not read.
#include "tests/fuzz/fuzz_support.h"

#include "frontend/catalogue/lists.h"

#include <algorithm>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    tlvfuzz::cabinet();
    std::string text(reinterpret_cast<const char*>(data), size);
    tlvfuzz::writeFile("fuzz.nms", text);
    TextList list;
    if (tlvfuzz::overTextBound(size)) {
        tlvfuzz::check(readNamesFile(list, "fuzz.nms") == 0 && list.text.empty(),
                       "a names file over its bound is not read");
        return 0;
    }
    tlvfuzz::check(readNamesFile(list, "fuzz.nms") == 1, "a names file that exists is read");
    list.buildIndex();
    size_t records = std::count(list.text.begin(), list.text.end(), '^');
    size_t fields = std::count(list.text.begin(), list.text.end(), '{');
    tlvfuzz::check(fields == 2 * records, "two fields to every record", list.text);
    for (size_t at = list.text.find('^'); at != std::string::npos;
         at = list.text.find('^', at + 1)) {
        const char* rec = list.text.c_str() + at;
        std::string name = TextList::field(rec, 0);
        bool found = false;
        for (const TextList::Key& k : list.findAll(name))
            found = found || k.at == at;
        tlvfuzz::check(found, "every record is found by its name", name);
    }
    return 0;
}
