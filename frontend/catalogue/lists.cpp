#include "frontend/catalogue/lists.h"
#include "common/text.h"
#include "frontend/settings/log.h"

#include "frontend/catalogue/infolists.h"
#include "frontend/emulators/emulators.h"
#include "frontend/state/state.h"
#include "platform/dos/dos.h"

#include <algorithm>
#include <bit>
#include <cctype>
#include <cstring>
#include <utility>

using namespace txt;

namespace {

// A list of the start directory; one named with a drive letter or from the
// root ("\\") is opened as written.
std::string inStart(const char* name) {
    bool placed =
        name[0] == '\\' || (std::isalpha(static_cast<unsigned char>(name[0])) && name[1] == ':');
    return placed ? std::string(name) : std::string(startDirectory) + name;
}

// The stamp of a list file, up to and with its '|'; empty when it has none.
std::string storedStamp(const std::string& bytes) {
    size_t bar = bytes.substr(0, 25).find('|');
    return bar == std::string::npos ? std::string() : bytes.substr(0, bar + 1);
}

// A names or information list that holds nothing but its stamp was left by
// a failed run; the clone and NeoGeo lists of a listing without clones or
// NeoGeo sets are rightly empty. Its head and length tell, without reading
// the whole list.
bool listPresent(const char* name) {
    dos::File* f = openOutsideFile(inStart(name).c_str(), "rb", kListFileBound);
    if (!f) return false;
    std::string head(25, '\0');
    head.resize(dos::fileRead(head.data(), 1, head.size(), f));
    long length = dos::fileLength(f);
    dos::fileClose(f);
    std::string stamp = storedStamp(head);
    // and a category list of a listing with nothing to say
    bool mayBeEmpty = equalNoCase(name, "clone.lst") || equalNoCase(name, "neogeo.lst") ||
                      equalNoCase(name, "category.lst") || equalNoCase(name, kRomlessList);
    return !stamp.empty() && (mayBeEmpty || length > static_cast<long>(stamp.size()));
}

// The index kept beside a list ("mame.lst": "mame.idx"), so that a start
// does not sort the list again: the list's stamp, its length, the number of
// keys and the keys (offset, name length), all 32-bit little-endian, in the
// order TextList::buildIndex sorts them.
std::string indexName(const char* listName) {
    std::string name = inStart(listName);
    size_t dot = name.rfind('.');
    size_t slash = name.find_last_of("\\/:");
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) dot = name.size();
    return name.substr(0, dot) + ".idx";
}

void putWord(std::string& out, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out += static_cast<char>((v >> (8 * i)) & 0xFF);
}

uint32_t getWord(const std::string& in, size_t at) {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i)
        v |= uint32_t(static_cast<unsigned char>(in[at + i])) << (8 * i);
    return v;
}

// How many records ('^') the text holds, eight bytes at a time.
size_t countRecords(const std::string& text) {
    constexpr uint64_t ones = 0x0101010101010101ULL, low7 = 0x7F7F7F7F7F7F7F7FULL;
    size_t n = 0, i = 0;
    for (; i + 8 <= text.size(); i += 8) {
        uint64_t v;
        std::memcpy(&v, text.data() + i, 8);
        v ^= ones * '^'; // a record's byte becomes 0
        uint64_t zero = ~(((v & low7) + low7) | v | low7);
        n += static_cast<size_t>(((zero >> 7) * ones) >> 56); // the bytes' sum
    }
    for (; i < text.size(); ++i)
        n += text[i] == '^';
    return n;
}

// The first eight bytes of a name as one number that orders as the bytes do.
uint64_t namePrefix(std::string_view name) {
    uint64_t v = 0;
    std::memcpy(&v, name.data(), std::min<size_t>(8, name.size()));
    return __builtin_bswap64(v);
}

// As string_view's compare, most names told apart by their first eight bytes.
int compareNames(std::string_view a, std::string_view b) {
    uint64_t pa = namePrefix(a), pb = namePrefix(b);
    if (pa != pb) return pa < pb ? -1 : 1;
    return a.compare(b);
}

// The kept index when it belongs to this list: the same stamp and length,
// one key for each record, each on a record's "^NAME{", in order. Anything
// else (none, stale, cut short) leaves the list to be sorted.
bool readIndex(TextList& list, const std::string& stamp, const std::string& path) {
    std::string bytes;
    return dos::readWholeFile(path.c_str(), bytes) && adoptListIndex(list, stamp, bytes);
}

// Written beside the list and renamed into place; a lost index costs one
// sort at the next start, so it is not forced to the disk.
void writeIndex(const TextList& list, const std::string& stamp, const std::string& path) {
    std::string bytes = listIndexBytes(list, stamp);
    std::string temp = path.substr(0, path.size() - 1) + "$";
    dos::File* f = dos::fileOpen(temp.c_str(), "wb");
    if (!f) return;
    bool ok = dos::fileWrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    ok = dos::fileClose(f) == 0 && ok;
    dos::fileDelete(path.c_str());
    if (!ok || dos::fileRename(temp.c_str(), path.c_str()) != 0) dos::fileDelete(temp.c_str());
}

} // namespace

bool adoptListIndex(TextList& list, const std::string& stamp, const std::string& bytes) {
    static_assert(std::endian::native == std::endian::little && sizeof(TextList::Key) == 8,
                  "the keys are read as they are stored");
    size_t head = stamp.size() + 8;
    if (bytes.size() < head || bytes.compare(0, stamp.size(), stamp) != 0) return false;
    const std::string& text = list.text;
    uint32_t length = getWord(bytes, stamp.size()), count = getWord(bytes, stamp.size() + 4);
    if (length != text.size() || bytes.size() != head + size_t(count) * 8) return false;
    if (countRecords(text) != count) return false;
    std::vector<TextList::Key> keys(count);
    if (count > 0) std::memcpy(keys.data(), bytes.data() + head, size_t(count) * 8);
    std::string_view all(text);
    std::vector<uint64_t> prefixes(count);
    for (uint32_t i = 0; i < count; ++i) {
        const TextList::Key& k = keys[i];
        size_t end = size_t(k.at) + 1 + k.size;
        if (end >= text.size() || text[k.at] != '^' || text[end] != '{') return false;
        prefixes[i] = namePrefix(all.substr(k.at + 1, k.size));
        if (i > 0) {
            const TextList::Key& p = keys[i - 1];
            int c = compareNames(all.substr(p.at + 1, p.size), all.substr(k.at + 1, k.size));
            if (c > 0 || (c == 0 && p.at >= k.at)) return false;
        }
    }
    list.index = std::move(keys);
    list.prefixes = std::move(prefixes);
    return true;
}

std::string listIndexBytes(const TextList& list, const std::string& stamp) {
    std::string bytes = stamp;
    putWord(bytes, static_cast<uint32_t>(list.text.size()));
    putWord(bytes, static_cast<uint32_t>(list.index.size()));
    for (const TextList::Key& k : list.index) {
        putWord(bytes, k.at);
        putWord(bytes, k.size);
    }
    return bytes;
}

void forgetListIndex(const char* listName) {
    std::string path = indexName(listName);
    if (dos::fileExists(path.c_str())) dos::fileDelete(path.c_str());
}

void appendRecordField(std::string& out, std::string_view text) {
    for (char c : text)
        out += c == '{' ? '(' : c == '^' ? '\'' : c == 0 ? ' ' : c;
}

std::string recordField(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    appendRecordField(out, text);
    return out;
}

unsigned char recordByte(int value) {
    unsigned char b = static_cast<unsigned char>(value);
    return b == '{' || b == '^' ? static_cast<unsigned char>(b + 1) : b;
}

void TextList::clear() {
    text.clear();
    index.clear();
    prefixes.clear();
}

void TextList::appendRecord(const std::string& record) {
    text += record;
}

void TextList::buildIndex() {
    index.clear();
    prefixes.clear();
    // one pass: a name runs from '^' to the next '{'; a '^' before it starts anew
    const char* p = text.data();
    const char* end = p + text.size();
    const char* start = nullptr;
    for (const char* c = p; c < end; ++c) {
        if (*c == '^') {
            start = c;
        } else if (*c == '{' && start) {
            index.push_back(
                {static_cast<uint32_t>(start - p), static_cast<uint32_t>(c - start - 1)});
            start = nullptr;
        }
    }
    auto name = [this](const Key& k) { return std::string_view(text).substr(k.at + 1, k.size); };
    // lists are mostly in name order already
    auto less = [&](const Key& a, const Key& b) {
        int c = name(a).compare(name(b));
        return c != 0 ? c < 0 : a.at < b.at;
    };
    if (!std::is_sorted(index.begin(), index.end(), less))
        std::sort(index.begin(), index.end(), less);
}

std::span<const TextList::Key> TextList::findAll(std::string_view name) const {
    std::string_view all(text);
    if (prefixes.size() != index.size()) {
        prefixes.resize(index.size());
        for (size_t i = 0; i < index.size(); ++i)
            prefixes[i] = namePrefix(all.substr(index[i].at + 1, index[i].size));
    }
    uint64_t want = namePrefix(name);
    size_t lo = 0, n = index.size();
    while (n > 0) {
        size_t half = n / 2, mid = lo + half;
        bool less = prefixes[mid] != want ? prefixes[mid] < want
                                          : all.substr(index[mid].at + 1, index[mid].size) < name;
        if (less) {
            lo = mid + 1;
            n -= half + 1;
        } else {
            n = half;
        }
    }
    size_t last = lo;
    while (last < index.size() && all.substr(index[last].at + 1, index[last].size) == name)
        ++last;
    return {index.begin() + lo, index.begin() + last};
}

std::span<const TextList::Key> TextList::findAllFrom(std::string_view name, size_t& hint) const {
    std::string_view all(text);
    auto key = [&](size_t i) { return all.substr(index[i].at + 1, index[i].size); };
    size_t lo = hint <= index.size() ? hint : 0;
    if (lo > 0 && key(lo - 1) >= name) lo = 0; // asked out of order: from the start
    // gallop from lo, then search the last step
    size_t step = 1, hi = lo;
    while (hi < index.size() && key(hi) < name) {
        lo = hi + 1;
        hi += step;
        step *= 2;
    }
    hi = std::min(hi, index.size());
    auto first =
        std::lower_bound(index.begin() + lo, index.begin() + hi, name,
                         [&](const Key& k, auto n) { return all.substr(k.at + 1, k.size) < n; });
    auto last = first;
    while (last != index.end() && all.substr(last->at + 1, last->size) == name)
        ++last;
    hint = static_cast<size_t>(last - index.begin());
    return {first, last};
}

const char* TextList::find(std::string_view name) const {
    std::span<const Key> all = findAll(name);
    return all.empty() ? nullptr : text.c_str() + all.front().at;
}

std::string TextList::field(const char* record, int k) {
    const char* p = record + 1; // past the '^'
    for (int i = 0; i < k; ++i) {
        const char* brace = std::strpbrk(p, "{^");
        if (!brace || *brace == '^') return "";
        p = brace + 1;
    }
    const char* end = std::strpbrk(p, "{^");
    return end ? std::string(p, end - p) : std::string(p);
}

int readNamesFile(TextList& list, const char* fileName) {
    dos::File* f = openOutsideFile(fileName, "r", textFileBound);
    if (!f) return 0;
    std::string line;
    while (dos::fileGetLine(f, line)) {
        size_t bar = line.find('|');
        std::string name = bar == std::string::npos ? line : line.substr(bar + 1);
        std::string desc = bar == std::string::npos ? line : line.substr(0, bar);
        name = recordField(upper(trim(name)).substr(0, 127));
        desc = recordField(trim(desc).substr(0, 127));
        list.appendRecord("^" + name + "{" + desc + "{");
    }
    dos::fileClose(f);
    return 1;
}

int loadNamesList(TextList& list, const char* fileName, ListKind kind) {
    list.clear();
    const EmulatorDef& e = currentEmulator();
    if (e.singlegame[0]) return 1;
    bool mame = currentSlot() == kMameSlot;
    if (!mame) {
        int r = readNamesFile(list, inStart(fileName).c_str());
        list.buildIndex();
        return r;
    }
    if (kind == ListKind::Names && dos::fileExists(inStart("mame.nms").c_str())) {
        int r = readNamesFile(list, inStart("mame.nms").c_str());
        list.buildIndex();
        return r;
    }
    return loadInformationList(list, fileName);
}

int loadInformationList(TextList& list, const char* fileName) {
    list.clear();
    if (!listPresent(fileName) || !listPresent("mameinfo.lst")) {
        if (!generateInfoLists()) return -1;
    }
    std::string bytes;
    if (!dos::readWholeFile(inStart(fileName).c_str(), bytes)) return 0;
    std::string stamp = storedStamp(bytes);
    if (stamp.empty()) return 0;
    if (stamp != listStamp()) {
        if (!generateInfoLists()) return -1;
        if (!dos::readWholeFile(inStart(fileName).c_str(), bytes)) return 0;
        stamp = storedStamp(bytes);
    }
    list.text = std::move(bytes);
    std::string index = indexName(fileName);
    if (!readIndex(list, stamp, index)) {
        list.buildIndex();
        writeIndex(list, stamp, index);
    }
    return 1;
}
