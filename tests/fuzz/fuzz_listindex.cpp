// The index kept beside an information list, read back from the disk: any
// bytes against any list. An index taken has every key on a record of the
// list, and lookups through it stay inside the list; the index written for
// a list is always taken back as it was.
#include "tests/fuzz/fuzz_support.h"

#include "frontend/catalogue/lists.h"

#include <algorithm>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // the first two bytes say how much of the rest is the list
    if (size < 2) return 0;
    size_t split = std::min<size_t>(size - 2, size_t(data[0]) | size_t(data[1]) << 8);
    const char* rest = reinterpret_cast<const char*>(data + 2);
    const std::string stamp = "\xD9"
                              "1:2:4::5/6/2001|";
    TextList list;
    list.text.assign(rest, split);
    std::string bytes(rest + split, size - 2 - split);
    // as read: stamped like the list, or as it came
    if (!bytes.empty() && bytes[0] == 'S') bytes = stamp + bytes.substr(1);
    if (adoptListIndex(list, stamp, bytes)) {
        for (const TextList::Key& k : list.index) {
            tlvfuzz::check(size_t(k.at) + 1 + k.size < list.text.size() &&
                               list.text[k.at] == '^' && list.text[k.at + 1 + k.size] == '{',
                           "a taken key lies on a record", list.text);
            std::string name = list.text.substr(k.at + 1, k.size);
            bool found = false;
            for (const TextList::Key& f : list.findAll(name))
                found = found || f.at == k.at;
            tlvfuzz::check(found, "a taken key is found by its name", name);
        }
    }
    TextList built;
    built.text = list.text;
    built.buildIndex();
    std::string written = listIndexBytes(built, stamp);
    TextList back;
    back.text = list.text;
    // buildIndex drops a '^' that no '{' follows: such a list is sorted again
    size_t records = std::count(list.text.begin(), list.text.end(), '^');
    bool taken = adoptListIndex(back, stamp, written);
    tlvfuzz::check(taken || records != built.index.size(), "the written index is taken back",
                   list.text);
    if (taken) {
        tlvfuzz::check(back.index.size() == built.index.size(), "as many keys as written");
        for (size_t i = 0; i < back.index.size(); ++i)
            tlvfuzz::check(std::memcmp(&back.index[i], &built.index[i], sizeof(TextList::Key)) == 0,
                           "the same keys as written");
    }
    return 0;
}
