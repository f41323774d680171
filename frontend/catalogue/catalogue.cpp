#include "frontend/catalogue/catalogue.h"
#include "common/text.h"
#include "frontend/catalogue/categories.h"
#include "frontend/catalogue/rebuild.h"

#include "frontend/commands/commands.h"
#include "frontend/emulators/emulators.h"
#include "frontend/emulators/todaysmame.h"
#include "frontend/settings/log.h"
#include "frontend/settings/settings.h"
#include "frontend/state/state.h"
#include "platform/dos/dos.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <climits>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <unordered_map>
#include <unordered_set>

using namespace txt;

// Differs from kOldHeader in one byte, '5' against '4', which is how convertCatalogueFiles tells
// the two layouts apart.
const unsigned char kCatalogueHeader[kHeaderSize] = {'R', 'M', 'S', '3', '2',
                                                     'B', 'I', 'T', '5', 0x02};
namespace {
const unsigned char kOldHeader[kHeaderSize] = {'R', 'M', 'S', '3', '2', 'B', 'I', 'T', '4', 0x02};
constexpr int kOldRecordSize = 232;

// Numbers are stored low byte first whatever the machine's own order; -2 becomes FE FF. get16,
// put32 and get32 keep to the same order, and the unsigned casts keep the shifts of negative
// values well defined.
void put16(unsigned char* p, int16_t v) {
    p[0] = static_cast<unsigned char>(v & 0xFF);
    p[1] = static_cast<unsigned char>((static_cast<uint16_t>(v) >> 8) & 0xFF);
}
int16_t get16(const unsigned char* p) {
    return static_cast<int16_t>(p[0] | p[1] << 8);
}
void put32(unsigned char* p, int32_t v) {
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<unsigned char>((static_cast<uint32_t>(v) >> (8 * i)) & 0xFF);
}
int32_t get32(const unsigned char* p) {
    return static_cast<int32_t>(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 |
                                uint32_t(p[3]) << 24);
}

// A text field of a record read from disk is ended within its field.
void readText(char* out, const unsigned char* in, size_t size) {
    std::memcpy(out, in, size);
    // The last byte is given up for the zero, so a 12-byte name holds at most 11 characters.
    out[size - 1] = 0;
}

int listSetting(int32_t memory, int32_t base) {
    // Subtracted in 64 bits, because a setting far out of range could overflow 32. Callers take -1
    // as "leave the game in its list".
    int64_t v = int64_t(memory) - base;
    return v >= 0 && v <= 7 ? static_cast<int>(v) : -1; // 8 is "don't move"
}

void nameEntry(FoundFile& f, const TextList& names, size_t* hint = nullptr) {
    f.vertical = 0;
    f.working = 1;
    f.vector = 0;
    f.parent[0] = 0;
    std::span<const TextList::Key> all =
        hint ? names.findAllFrom(f.name, *hint) : names.findAll(f.name);
    const char* rec = all.empty() ? nullptr : names.text.c_str() + all.front().at;
    if (rec) {
        f.nameFound = 1;
        copyText(f.description, sizeof f.description, TextList::field(rec, 1));
        // The flags stand where the list writes them, at the start of the
        // fourth field: an "@" in a description is only a character of it.
        const char* at = rec;
        for (int field = 0; field < 3 && at; ++field) {
            at = std::strchr(at + 1, '{');
            const char* next = std::strchr(rec + 1, '^');
            if (at && next && at > next) at = nullptr; // this record only
        }
        if (at) ++at;
        if (at && at[0] == '@' && at[1]) {
            unsigned char flag = static_cast<unsigned char>(at[1]);
            f.vertical = flag & 1;
            f.working = (flag >> 1) & 1;
            f.vector = (flag >> 2) & 1;
            copyText(f.parent, sizeof f.parent, TextList::field(rec, 2));
        }
        return;
    }
    f.nameFound = 0;
    int mode = usableOption(settings.capitalise, kBaseCapitalise, 4);
    std::string d = upper(f.description), n = upper(f.name);
    bool shortName = d == n;
    if (mode == 3 || (mode == 1 && shortName) || (mode == 2 && !shortName))
        capitalise(f.description);
}

// Today's MAME runs some games without any ROM files (pong, breakout): with
// `romless` they are listed as found, by their name alone, when no archive
// of theirs was. Sorted by name again.
void addRomlessGames(std::vector<FoundFile>& found) {
    TextList romless;
    if (loadInformationList(romless, kRomlessList) <= 0) return;
    std::unordered_set<std::string> present;
    present.reserve(found.size());
    for (const FoundFile& f : found)
        present.insert(f.name);
    size_t before = found.size();
    for (const TextList::Key& k : romless.index) {
        std::string name = romless.text.substr(k.at + 1, k.size);
        if (name.empty() || name.size() > 62 || present.count(name)) continue;
        FoundFile f;
        std::memset(&f, 0, sizeof f);
        copyText(f.name, sizeof f.name, name);
        copyText(f.description, sizeof f.description, lower(name));
        f.kind = kFoundDirectory; // started by its name, as a directory of the ROM path is
        found.push_back(f);
    }
    if (found.size() != before) sortFoundList(found);
    logMessage(1, "Games that need no ROM files: %d", static_cast<int>(found.size() - before));
}

// Remembers the current directory when made and returns to it when its scope ends, whichever way
// the scope is left.
struct ScopedDirectory {
    std::string saved = dos::currentDirectory();
    ~ScopedDirectory() { dos::changeDirectory(saved.c_str()); }
};

} // namespace

// room made at start-up, as much as a DOS machine's view held; a larger
// view makes more
std::vector<GameEntry> gameCatalogue(6000);
int catalogueCount = 0;
int listCursor = 0;
TextList gameInfoList;

// Column of classCounts for a class. Column 0 holds the total of a list, so a result of 0 means
// that no further column is counted, and the callers skip it.
int classColumn(int c) {
    if (c == 0) return 1;
    if (c >= 1 && c <= 3) return 2;
    if (c == 4) return 3;
    return 0;
}

// The offsets are the file format: decodeEntry mirrors them and countCatalogueFile reads byte 96
// directly, so all three must change together. Clearing first leaves the unused bytes, such as 75,
// 87 and 92 to 95, at 0.
void encodeEntry(const GameEntry& e, unsigned char out[kRecordSize]) {
    std::memset(out, 0, kRecordSize);
    std::memcpy(out + 0, e.name, 12);
    std::memcpy(out + 12, e.description, 63);
    std::memcpy(out + 76, e.parent, 11);
    std::memcpy(out + 88, e.extension, 4);
    out[96] = e.flags;
    out[97] = e.countedFlags;
    out[98] = e.kind;
    for (int i = 0; i < kGameOptions; ++i)
        put16(out + 100 + 2 * i, e.optionValues[i]);
    out[230] = e.ownOptions;
    out[231] = 0; // dirty is never stored
    put32(out + 232, e.position);
}

void decodeEntry(const unsigned char in[kRecordSize], GameEntry& e) {
    std::memset(&e, 0, sizeof e);
    readText(e.name, in + 0, 12);
    readText(e.description, in + 12, 63);
    readText(e.parent, in + 76, 11);
    readText(e.extension, in + 88, 4);
    e.flags = in[96];
    e.countedFlags = in[97];
    e.kind = in[98];
    for (int i = 0; i < kGameOptions; ++i)
        e.optionValues[i] = get16(in + 100 + 2 * i);
    e.ownOptions = in[230];
    e.dirty = 0;
    e.position = get32(in + 232);
}

std::string catalogueFileName() {
    // The parts are joined as they are, so startDirectory has to end in a separator.
    return std::string(startDirectory) + currentEmulator().name + ".rms";
}

std::string wholeNamesFileName() {
    return std::string(startDirectory) + currentEmulator().name + ".rmn";
}

namespace {

// The whole names of the catalogue file last read or written, by record position.
std::unordered_map<int32_t, WholeName> wholeNames;

int32_t recordPosition(uint32_t record) {
    return static_cast<int32_t>(kHeaderSize + int64_t(record) * kRecordSize);
}

std::string fieldText(const char* field, size_t size) {
    return std::string(field, strnlen(field, size));
}

const unsigned char* recordBytes(const std::string& file) {
    return reinterpret_cast<const unsigned char*>(file.data()) + kHeaderSize;
}

// The names file's entries when it belongs to a catalogue file of that
// many records and that check; `catalogue` gives the check, asked only when
// there is a names file (none when the catalogue cannot be read: nothing is
// taken).
template <typename Check>
std::vector<WholeName> readWholeNamesFile(uint32_t records, Check catalogue) {
    std::vector<WholeName> names;
    std::string file = wholeNamesFileName(), bytes;
    // a plain file within its bound: a FIFO there would hold the start
    if (!readOutsideFile(file.c_str(), bytes, static_cast<long>(kMaxWholeNamesFile))) return names;
    std::optional<uint32_t> check = catalogue();
    if (!check || !readWholeNames(bytes, records, *check, names))
        logMessage(1, "The names file %s does not belong to its game list", file.c_str());
    return names;
}

void keepWholeNames(std::vector<WholeName> names) {
    wholeNames.clear();
    wholeNames.reserve(names.size());
    for (WholeName& n : names)
        wholeNames.emplace(recordPosition(n.record), std::move(n));
}

const WholeName* wholeNameOf(const GameEntry& g) {
    if (wholeNames.empty()) return nullptr;
    auto it = wholeNames.find(g.position);
    // a record put there by a program that knows no names file is its own
    if (it == wholeNames.end() || it->second.field != fieldText(g.name, sizeof g.name))
        return nullptr;
    return &it->second;
}

} // namespace

void loadWholeNames(uint32_t records) {
    keepWholeNames(readWholeNamesFile(records, [records] {
        // the catalogue as it stands now, which may not be the one the names
        // file was written with; read in runs of records, not held
        std::string why;
        dos::File* f = dos::fileOpenPlain(catalogueFileName().c_str(), "rb", kListFileBound, why);
        std::vector<unsigned char> run(size_t(256) * kRecordSize);
        uint32_t check = 0, left = records;
        bool ok = f && dos::fileRead(run.data(), 1, kHeaderSize, f) == kHeaderSize;
        while (ok && left > 0) {
            uint32_t n = std::min<uint32_t>(left, 256);
            size_t bytes = size_t(n) * kRecordSize;
            ok = dos::fileRead(run.data(), 1, bytes, f) == bytes;
            check = catalogueCheck(run.data(), n, check);
            left -= n;
        }
        if (f) dos::fileClose(f);
        return ok ? std::optional<uint32_t>(check) : std::nullopt;
    }));
}

std::string wholeNamesOf(const std::string& catalogueFile, const std::vector<WholeName>& names) {
    size_t records =
        catalogueFile.size() > kHeaderSize ? (catalogueFile.size() - kHeaderSize) / kRecordSize : 0;
    return wholeNamesBytes(names, static_cast<uint32_t>(records),
                           catalogueCheck(recordBytes(catalogueFile), records));
}

std::string gameName(const GameEntry& g) {
    // a name of its own stands in its field; an alias has its '~'
    if (!std::memchr(g.name, '~', sizeof g.name)) return fieldText(g.name, sizeof g.name);
    const WholeName* w = wholeNameOf(g);
    return w ? w->name : fieldText(g.name, sizeof g.name);
}

bool wholeNameLost(const GameEntry& g) {
    // MAME's sets are named in letters, digits and '_': an alias is none of them
    return currentSlot() == kMameSlot && gameName(g).find('~') != std::string::npos;
}

std::string gameParent(const GameEntry& g) {
    const WholeName* w = wholeNameOf(g);
    return w && !w->parent.empty() ? w->parent : fieldText(g.parent, sizeof g.parent);
}

void capitalise(char* text) {
    bool start = true;
    for (char* p = text; *p; ++p) {
        unsigned char c = static_cast<unsigned char>(*p);
        *p = static_cast<char>(start ? std::toupper(c) : std::tolower(c));
        // A blank alone starts a new word: "PAC-MAN II" becomes "Pac-man Ii".
        start = c == ' ';
    }
}

int mergeFoundList(std::vector<FoundFile>& list, const TextList& names, const TextList& clones) {
    const EmulatorDef& e = currentEmulator();
    if (e.singlegame[0]) {
        list.assign(1, FoundFile{});
        list[0].nameFound = 1;
        copyText(list[0].description, sizeof list[0].description, e.singlegame);
        return 1;
    }
    int slot = currentSlot();
    bool merged = e.mergedroms == 1 && settings.mergedroms[slot] == 0;
    size_t found = list.size();
    // the names on disk in order (the found list is, as built), for the clones
    // (by index: the list grows by the clones)
    std::vector<uint32_t> onDisk;
    auto less = [&](uint32_t a, uint32_t b) { return std::strcmp(list[a].name, list[b].name) < 0; };
    if (merged) {
        onDisk.resize(found);
        for (size_t i = 0; i < found; ++i)
            onDisk[i] = static_cast<uint32_t>(i);
        if (!std::is_sorted(onDisk.begin(), onDisk.end(), less))
            std::sort(onDisk.begin(), onDisk.end(), less);
    }
    auto foundOnDisk = [&](const std::string& name) {
        auto it =
            std::lower_bound(onDisk.begin(), onDisk.end(), name,
                             [&](uint32_t i, const std::string& n) { return list[i].name < n; });
        return it != onDisk.end() && name == list[*it].name;
    };
    // the found list is in name order, as the lists' indexes: both are walked once
    size_t namesAt = 0, clonesAt = 0;
    for (size_t i = 0; i < found; ++i) {
        nameEntry(list[i], names, &namesAt);
        if (!merged) continue;
        for (const TextList::Key& record : clones.findAllFrom(list[i].name, clonesAt)) {
            // a clone compares with every entry found, whatever the order
            std::string clone = upper(TextList::field(clones.text.c_str() + record.at, 1));
            if (clone.empty() || foundOnDisk(clone)) continue;
            FoundFile c;
            std::memset(&c, 0, sizeof c);
            copyText(c.name, sizeof c.name, clone);
            copyText(c.description, sizeof c.description, clone);
            c.kind = static_cast<uint8_t>(list[i].kind | kFoundClone);
            nameEntry(c, names);
            if (c.nameFound || isYes(settings.unknowns)) list.push_back(c);
        }
    }
    // by description without regard to case, each key made once; games of
    // one description by name, so that the order is the same everywhere
    // (most told apart by their first eight letters, upper-cased once)
    size_t count = list.size();
    std::vector<uint64_t> prefix(count);
    std::vector<uint32_t> order(count);
    // letters upper-cased as upper() does, by table: a full set's clones
    // share long beginnings
    static const auto kUp = [] {
        std::array<unsigned char, 256> t{};
        for (int c = 0; c < 256; ++c)
            t[c] = static_cast<unsigned char>(std::toupper(c));
        return t;
    }();
    auto up = [](char c) { return kUp[static_cast<unsigned char>(c)]; };
    for (size_t i = 0; i < count; ++i) {
        uint64_t v = 0;
        const char* d = list[i].description;
        for (int k = 0; k < 8 && d[k]; ++k)
            v |= uint64_t(up(d[k])) << (56 - 8 * k);
        prefix[i] = v;
        order[i] = static_cast<uint32_t>(i);
    }
    std::sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) {
        if (prefix[a] != prefix[b]) return prefix[a] < prefix[b];
        const char *x = list[a].description, *y = list[b].description;
        while (*x && up(*x) == up(*y)) {
            ++x;
            ++y;
        }
        if (up(*x) != up(*y)) return up(*x) < up(*y);
        return std::strcmp(list[a].name, list[b].name) < 0;
    });
    std::vector<FoundFile> sorted(count);
    for (size_t i = 0; i < count; ++i)
        sorted[i] = list[order[i]];
    list.swap(sorted);
    return static_cast<int>(count);
}

namespace {

// The old catalogue file for the quick check: its bytes and whole names.
// A rebuild of the same games finds each old record where its game is
// written now; only when one is elsewhere are the records indexed by name.
// Records are decoded only when a game keeps them.
struct OldCatalogue {
    std::string bytes;
    uint32_t records = 0;
    std::vector<WholeName> whole; // by record
    bool indexed = false;
    std::unordered_map<std::string, uint32_t> byName;

    const unsigned char* record(uint32_t i) const {
        return reinterpret_cast<const unsigned char*>(bytes.data()) + kHeaderSize +
               size_t(i) * kRecordSize;
    }
    std::string field(uint32_t i) const {
        return fieldText(reinterpret_cast<const char*>(record(i)), sizeof GameEntry::name);
    }
    // A record of a whole name is known by it; one of a file written before
    // names files by its field, which may be an alias.
    std::string nameOf(uint32_t i) const {
        auto w = std::lower_bound(whole.begin(), whole.end(), i,
                                  [](const WholeName& n, uint32_t r) { return n.record < r; });
        std::string f = field(i);
        return w != whole.end() && w->record == i && w->field == f ? w->name : f;
    }
    // The record of that name (upper case), or -1.
    int64_t find(const std::string& name, uint32_t guess) {
        if (guess < records && equalNoCase(nameOf(guess), name)) return guess;
        if (!indexed) {
            byName.reserve(records);
            for (uint32_t i = 0; i < records; ++i)
                byName.emplace(upper(nameOf(i)), i);
            indexed = true;
        }
        auto it = byName.find(name);
        return it == byName.end() ? -1 : int64_t(it->second);
    }
};

void readOldCatalogue(const std::string& fileName, OldCatalogue& old) {
    if (!dos::readWholeFile(fileName.c_str(), old.bytes) || old.bytes.size() < kHeaderSize) {
        old.bytes.clear();
        return;
    }
    old.records = static_cast<uint32_t>((old.bytes.size() - kHeaderSize) / kRecordSize);
    old.whole = readWholeNamesFile(old.records, [&old] {
        return std::optional(catalogueCheck(recordBytes(old.bytes), old.records));
    });
}

// The 8.3 aliases that stand in the name fields for names too long for
// them, made as a directory of those names would make them.
std::unordered_map<std::string, std::string> fieldAliases(const std::vector<FoundFile>& list) {
    std::vector<std::string> longNames;
    for (const FoundFile& f : list)
        if (std::strlen(f.name) >= sizeof GameEntry::name) longNames.push_back(f.name);
    std::sort(longNames.begin(), longNames.end());
    longNames.erase(std::unique(longNames.begin(), longNames.end()), longNames.end());
    std::vector<std::string> aliases = dos::makeAliases(longNames);
    std::unordered_map<std::string, std::string> out;
    for (size_t i = 0; i < longNames.size(); ++i)
        out.emplace(longNames[i], aliases[i]);
    return out;
}

// why: the system's words when it could not be written
bool writeFileSynced(const std::string& name, const std::string& bytes, std::string& why) {
    dos::File* out = dos::fileOpen(name.c_str(), "wb");
    if (!out) {
        why = dos::lastErrorText();
        return false;
    }
    bool ok = dos::fileWrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
    ok = dos::fileSync(out) == 0 && ok;
    if (!ok) why = dos::lastErrorText();
    if (dos::fileClose(out) != 0 && ok) {
        ok = false;
        why = dos::lastErrorText();
    }
    if (!ok) dos::fileDelete(name.c_str());
    return ok;
}

} // namespace

int writeCatalogueFile(const std::vector<FoundFile>& list, const TextList& neogeo) {
    EmulatorDef& e = currentEmulator();
    std::string fileName = catalogueFileName(), namesFile = wholeNamesFileName();
    std::string temp = std::string(startDirectory) + "r$.tmp";
    std::string namesTemp = std::string(startDirectory) + "r$.tmn";
    dos::fileDelete(temp.c_str());
    dos::fileDelete(namesTemp.c_str());
    OldCatalogue old;
    readOldCatalogue(fileName, old);
    std::unordered_map<std::string, std::string> aliases = fieldAliases(list);
    std::memset(e.classCounts, 0, sizeof e.classCounts);
    int neo = listSetting(settings.customneo, kBaseCustomList);
    int vec = listSetting(settings.customvector, kBaseCustomList);
    int rotate = usableOption(settings.autorotate, kBaseAutorotate, 3);
    std::string bytes(reinterpret_cast<const char*>(kCatalogueHeader), kHeaderSize);
    bytes.reserve(kHeaderSize + list.size() * kRecordSize);
    std::vector<WholeName> whole;
    uint32_t written = 0;
    for (size_t i = 0; i < list.size(); ++i) {
        const FoundFile& f = list[i];
        if (!(f.nameFound == 1 || isYes(settings.unknowns) || e.filepattern[0])) {
            logMessage(1, "name NOT found for %d : %s", static_cast<int>(i), f.name);
            continue;
        }
        GameEntry g;
        std::memset(&g, 0, sizeof g);
        auto alias = aliases.find(f.name);
        copyText(g.name, sizeof g.name, alias == aliases.end() ? f.name : alias->second);
        logMessage(1, "game %d : %s = %s", static_cast<int>(i), f.name, f.description);
        int64_t at = old.find(f.name, written);
        if (at < 0 && alias != aliases.end()) at = old.find(g.name, written);
        if (at >= 0) {
            GameEntry o;
            decodeEntry(old.record(static_cast<uint32_t>(at)), o);
            g.flags = o.flags;
            g.ownOptions = o.ownOptions;
            std::memcpy(g.optionValues, o.optionValues, sizeof g.optionValues);
        }
        copyText(g.description, sizeof g.description, f.description);
        bool longParent = std::strlen(f.parent) >= sizeof g.parent;
        if (!longParent) copyText(g.parent, sizeof g.parent, f.parent);
        if (alias != aliases.end() || longParent)
            whole.push_back({written, g.name, f.name, longParent ? f.parent : ""});
        copyText(g.extension, sizeof g.extension, f.extension);
        g.kind = f.kind;
        g.dirty = 0;
        g.position = recordPosition(written);
        if (neo >= 0 && neogeo.find(f.name)) setGameList(g, neo);
        if (f.vector && vec >= 0) setGameList(g, vec);
        if (isYes(settings.autodisable) && f.working == 0)
            setGameClass(g, kClassDisabled);
        else if ((rotate == 1 || rotate == 2) && f.vertical && gameClass(g) != kClassDisabled)
            setGameClass(g, rotate);
        g.countedFlags = g.flags;
        int c = gameList(g);
        e.classCounts[c][0]++;
        if (int col = classColumn(gameClass(g))) e.classCounts[c][col]++;
        unsigned char rec[kRecordSize];
        encodeEntry(g, rec);
        bytes.append(reinterpret_cast<const char*>(rec), kRecordSize);
        ++written;
    }
    // A names file goes with the catalogue when it has whole names, or
    // replaces one that stands beside it.
    bool withNames = !whole.empty() || dos::fileExists(namesFile.c_str());
    std::string names = withNames ? wholeNamesOf(bytes, whole) : std::string();
    std::string oldNames;
    // the same games as before: nothing to write, the disk is spared a
    // rewrite of a large file at every start
    bool same =
        bytes == old.bytes &&
        (!withNames || (dos::readWholeFile(namesFile.c_str(), oldNames) && oldNames == names));
    if (!same) {
        std::vector<std::pair<std::string, std::string>> moves{{temp, fileName}};
        if (withNames) moves.push_back({namesTemp, namesFile});
        std::string why;
        bool ok = writeFileSynced(temp, bytes, why) &&
                  (!withNames || writeFileSynced(namesTemp, names, why));
        if (ok && dos::fileReplaceSynced(moves) != 0) {
            ok = false;
            why = dos::lastErrorText();
        }
        if (!ok) {
            // the old catalogue stands: its games, not the new ones, are listed
            reportCannotWrite(fileName.c_str(), why);
            dos::fileDelete(temp.c_str());
            dos::fileDelete(namesTemp.c_str());
            countCatalogueFile(fileName.c_str()); // the old file stands, and its counts
            return 0;
        }
    }
    keepWholeNames(std::move(whole));
    return static_cast<int>(written);
}

int emulatorGameCount() {
    const EmulatorDef& e = currentEmulator();
    int n = 0;
    for (const auto& list : e.classCounts)
        n += list[0];
    return n;
}

int countCatalogueFile(const char* fileName) {
    EmulatorDef& e = currentEmulator();
    std::memset(e.classCounts, 0, sizeof e.classCounts);
    dos::File* f = openOutsideFile(fileName, "rb", kListFileBound);
    if (!f) return 0;
    unsigned char header[kHeaderSize];
    int n = 0;
    if (dos::fileRead(header, 1, kHeaderSize, f) == kHeaderSize) {
        // in blocks of records; a partial last record is no record
        constexpr size_t kBlock = 512;
        std::vector<unsigned char> block(kBlock * kRecordSize);
        size_t got;
        while ((got = dos::fileRead(block.data(), kRecordSize, kBlock, f)) > 0) {
            for (size_t r = 0; r < got; ++r) {
                unsigned char flags = block[r * kRecordSize + 96];
                int c = (flags >> 4) & 7;
                e.classCounts[c][0]++;
                if (int col = classColumn(flags & 7)) e.classCounts[c][col]++;
                ++n;
            }
            if (got < kBlock) break;
        }
    }
    dos::fileClose(f);
    return n;
}

void convertCatalogueFiles() {
    std::vector<FoundFile> found(64);
    int count = 0;
    findFiles(found.data(), count, "*.rms", dos::AttrArchive, kFoundPattern, 64);
    for (int i = 0; i < count; ++i) {
        // by the long name the search returned
        std::string name = std::string(found[i].description) + ".rms";
        // a current file is known by its header: a full set's is not read whole
        dos::File* head = openOutsideFile(name.c_str(), "rb", LONG_MAX);
        if (!head) continue;
        unsigned char header[kHeaderSize];
        bool current = dos::fileRead(header, 1, kHeaderSize, head) == kHeaderSize &&
                       std::memcmp(header, kCatalogueHeader, kHeaderSize) == 0;
        dos::fileClose(head);
        if (current) continue;
        std::string bytes;
        if (!dos::readWholeFile(name.c_str(), bytes)) continue;
        std::printf("converting RMS File '%s'\n", name.c_str());
        if (bytes.size() < kHeaderSize || std::memcmp(bytes.data(), kOldHeader, kHeaderSize) != 0) {
            dos::fileDelete(name.c_str());
            continue;
        }
        bool mame = upper(name) == "MAME.RMS";
        std::string out(reinterpret_cast<const char*>(kCatalogueHeader), kHeaderSize);
        size_t records = (bytes.size() - kHeaderSize) / kOldRecordSize;
        for (size_t r = 0; r < records; ++r) {
            const unsigned char* o = reinterpret_cast<const unsigned char*>(bytes.data()) +
                                     kHeaderSize + r * kOldRecordSize;
            GameEntry g;
            std::memset(&g, 0, sizeof g);
            readText(g.name, o, 12);
            char desc[76];
            readText(desc, o + 12, 76);
            copyText(g.description, sizeof g.description, desc);
            g.flags = o[88];
            g.countedFlags = o[89];
            g.kind = o[90];
            g.ownOptions = o[222];
            g.position = static_cast<int32_t>(out.size());
            if (mame) {
                for (int s : {15, 17, 19, 21})
                    g.optionValues[s] = 1;
                if (g.ownOptions) {
                    static const int slots[39] = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,
                                                  10, 11, 12, 13, 14, 16, 18, 20, 22, 23,
                                                  24, 25, 26, 27, 28, 29, 30, 31, 32, 33,
                                                  34, 35, 36, 37, 38, 39, 40, 41, 42};
                    for (int v = 0; v < 39; ++v)
                        g.optionValues[slots[v]] = get16(o + 92 + 2 * v);
                }
            } else {
                for (int v = 0; v < kGameOptions; ++v)
                    g.optionValues[v] = get16(o + 92 + 2 * v);
            }
            unsigned char rec[kRecordSize];
            encodeEntry(g, rec);
            out.append(reinterpret_cast<const char*>(rec), kRecordSize);
        }
        std::string temp = std::string(startDirectory) + "a$.rms";
        dos::File* f = dos::fileOpen(temp.c_str(), "wb");
        if (!f) {
            reportCannotWrite(name.c_str(), dos::lastErrorText());
            continue;
        }
        bool ok = dos::fileWrite(out.data(), 1, out.size(), f) == out.size();
        ok = dos::fileSync(f) == 0 && ok;
        std::string why = dos::lastErrorText();
        ok = dos::fileClose(f) == 0 && ok;
        if (!ok || dos::fileReplaceSynced({{temp, name}}) != 0) {
            reportCannotWrite(name.c_str(), why);
            dos::fileDelete(temp.c_str());
        }
    }
}

const char* const kGameListMemoryFailure = "Failed to Allocate Memory for Game File List";

namespace {

// What a build of the catalogue depends on, beside the catalogue file (the
// "NAME.rmk" of the start directory): every directory it searches, every
// list it reads, the settings that choose what it keeps, and the size of the
// catalogue and names files. A start whose searches and lists are as they
// were when the file was written keeps the catalogue as it stands: the
// search of a full set and the naming of its games cost more than the rest
// of a start. Nothing of this is known of a directory or list changed in
// the last seconds, nor with CRCSearch, which reads each file's contents.
std::string buildKeyFileName() {
    return std::string(startDirectory) + currentEmulator().name + ".rmk";
}

// The searched directories' part, taken before they are searched: a file
// added during the search moves it on. Empty when it cannot be known. Call
// with the emulator's directory current.
std::string searchesKey() {
    if (isYes(settings.CRCSearch)) return "";
    std::string key;
    for (const FoundSearch& s : foundListSearches()) {
        size_t cut = s.pattern.find_last_of("\\/:");
        std::string dir = cut == std::string::npos ? "." : s.pattern.substr(0, cut + 1);
        // "C:\\" stays whole: "C:" alone is the drive's current directory
        bool root = dir.size() == 1 || (dir.size() >= 2 && dir[dir.size() - 2] == ':');
        if (!root && (dir.back() == '\\' || dir.back() == '/')) dir.pop_back();
        std::string stamp;
        int r = dos::fileStamp(dir.c_str(), stamp);
        if (r > 0) return "";
        key += s.pattern + "=" + stamp + "\n";
    }
    return key.empty() ? "none\n" : key;
}

// The rest, taken after a build (it may make the lists anew).
std::string listsKey(const EmulatorDef& e, bool mame) {
    std::string key;
    auto file = [&](const std::string& name) {
        std::string stamp;
        if (dos::fileStamp(name.c_str(), stamp) > 0) return false;
        key += name + "=" + stamp + "\n";
        return true;
    };
    std::string start = startDirectory;
    bool ok = true;
    if (mame) {
        key += "lists=" + listStamp() + "\n";
        for (const char* l : {"mame.nms", "mame.lst", "clone.lst", "neogeo.lst", kRomlessList})
            ok = file(start + l) && ok;
    } else {
        if (e.descfile[0])
            ok =
                file(e.descfile[0] == '\\' || std::strchr(e.descfile, ':') ? std::string(e.descfile)
                                                                           : start + e.descfile) &&
                ok;
        if (e.clonefile[0]) ok = file(start + e.clonefile) && ok;
    }
    // the catalogue by its size: the write-back changes records in place, and
    // it was written a moment ago; the names file, small and never written
    // back, by its bytes, so that one damaged or put back is made anew
    std::string why, names;
    dos::File* f = dos::fileOpenPlain(catalogueFileName().c_str(), "rb", kListFileBound, why);
    key += catalogueFileName() + "=" + std::to_string(f ? dos::fileLength(f) : -1) + "\n";
    if (f) dos::fileClose(f);
    uint64_t hash = 14695981039346656037ull; // FNV-1a
    bool present =
        readOutsideFile(wholeNamesFileName().c_str(), names, static_cast<long>(kMaxWholeNamesFile));
    for (char c : names)
        hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    key += wholeNamesFileName() + "=" + (present ? std::to_string(hash) : "-1") + "\n";
    char values[256];
    const Settings& s = settings;
    std::snprintf(values, sizeof values, "%d %d %d %d %d %d %d %d %d|%s|%d\n", s.unknowns,
                  s.capitalise, s.mergedroms[currentSlot()], s.customneo, s.customvector,
                  s.autodisable, s.autorotate, s.romless, e.mergedroms, e.singlegame,
                  e.filepattern[0] != 0);
    key += values;
    // the emulator's own program is passed over by the search
    key += std::string("exe=") + e.exe + "\n";
    return ok ? key : "";
}

std::string storedBuildKey() {
    std::string bytes;
    return readOutsideFile(buildKeyFileName().c_str(), bytes, 65536) ? bytes : "";
}

// The disk searched, the games named and the catalogue file written anew;
// the old file kept when the search or the lists failed. Its records.
int rebuildCatalogueFile(EmulatorDef& e, const std::string& fileName, bool mame) {
    int records = -1;
    std::vector<FoundFile> found;
    int n = 0;
    const char* why = nullptr;
    std::string searched;
    {
        ScopedDirectory back;
        dos::criticalErrorClear();
        if (dos::changeDirectory(e.path) != 0) {
            why = "emulator directory cannot be entered";
        } else {
            searched = searchesKey();
            n = buildFoundList(found);
            // one order, whatever order the disk returned the files in
            sortFoundList(found);
            if (mame && isYes(settings.romless)) addRomlessGames(found);
            if (dos::criticalErrorTest()) why = "a drive could not be read";
        }
    }
    int oldRecords = dos::fileExists(fileName.c_str()) ? countCatalogueFile(fileName.c_str()) : 0;
    if (!why && n == 0 && oldRecords > 0) why = "no games were found";
    if (why && oldRecords > 0) {
        // an unmounted ROM drive must not wipe the user's choices
        logMessage(1, "Keeping the game list of %s: %s", e.name, why);
        records = oldRecords;
    } else {
        TextList names, clones, neogeo;
        const char* namesFile = mame ? "mame.lst" : e.descfile;
        int r = e.descfile[0] || mame ? loadNamesList(names, namesFile, ListKind::Names) : 0;
        if (r <= 0 && !mame && e.update[0]) {
            std::string update, command;
            if (updateNamesCommand(e, update, command) && dos::fileExists(update.c_str())) {
                runCommandDirectly(command.c_str(), 0);
                loadNamesList(names, namesFile, ListKind::Names);
            }
        }
        // MAME's lists that could not be read or made again (-1)
        bool listsRead = r >= 0 && !(mame && r == 0);
        if (mame)
            listsRead = loadNamesList(clones, "clone.lst", ListKind::Clones) > 0 && listsRead;
        else if (e.mergedroms == 1 && e.clonefile[0])
            loadNamesList(clones, e.clonefile, ListKind::Clones);
        if (mame)
            listsRead = loadNamesList(neogeo, "neogeo.lst", ListKind::NeoGeo) > 0 && listsRead;
        if (!listsRead && oldRecords > 0) {
            // a build without its lists keeps no game: the old file stays
            logMessage(1, "Keeping the game list of %s: its lists could not be read", e.name);
            records = oldRecords;
        } else {
            mergeFoundList(found, names, clones);
            records = writeCatalogueFile(found, neogeo);
            std::string lists = searched.empty() ? "" : listsKey(e, mame);
            if (!lists.empty() && records > 0)
                dos::writeWholeFile(buildKeyFileName().c_str(), searched + lists, false);
        }
    }
    return records;
}

// The catalogue file as it stands when nothing it was built from changed.
bool catalogueUnchanged(const EmulatorDef& e, bool mame) {
    std::string stored = storedBuildKey();
    if (stored.empty()) return false;
    std::string searched;
    {
        ScopedDirectory back;
        if (dos::changeDirectory(e.path) != 0) return false;
        searched = searchesKey();
    }
    if (searched.empty()) return false;
    std::string lists = listsKey(e, mame);
    return !lists.empty() && stored == searched + lists;
}

} // namespace

int buildCatalogue(int& count, int displayMode, int lastGame, bool ignoreInstantStart) {
    LogBlock block; // a line per game of a full set, written in blocks
    EmulatorDef& e = currentEmulator();
    bool mame = currentSlot() == kMameSlot;
    listCursor = 0;
    std::string fileName = catalogueFileName();
    int records = -1;
    bool fromFile = (!ignoreInstantStart && isYes(settings.instantstart)) || returnStart;
    if (fromFile && dos::fileExists(fileName.c_str()))
        records = countCatalogueFile(fileName.c_str());
    // its ROM directories come with its lists; a catalogue read from its file
    // that predates them must not keep today's MAME from its options
    if (mame) learnTodaysMame();

    if (records < 0 && !ignoreInstantStart && catalogueUnchanged(e, mame)) {
        logMessage(1, "The game list of %s stands: nothing it was made from changed", e.name);
        records = countCatalogueFile(fileName.c_str());
    }
    if (records < 0) {
        // a rebuild that fails half-way leaves no key of the old file
        dos::fileDelete(buildKeyFileName().c_str());
        // the lists of a large set are allocated as they grow
        try {
            records = rebuildCatalogueFile(e, fileName, mame);
        } catch (const std::bad_alloc&) {
            std::printf("%s\n", kGameListMemoryFailure);
            return -1;
        }
    }
    // the filters need the information list before the view is loaded
    if (mame) {
        loadInformationList(gameInfoList, "mameinfo.lst");
        loadCategoryList();
    } else {
        gameInfoList.clear();
        clearCategoryList();
    }
    loadView(displayMode);
    count = catalogueCount;
    listCursor = lastGame >= 0 && lastGame < catalogueCount ? lastGame : 0;
    if (records <= 0) settings.offset[currentSlot()] = 0;
    return records;
}

void gameRemapList(int index, char* out) {
    const EmulatorDef& e = currentEmulator();
    copyText(out, 512, e.remaplist);
    if (index < 0 || index >= catalogueCount || index >= static_cast<int>(gameCatalogue.size()))
        return;
    std::string file =
        std::string(startDirectory) + e.name + "\\" + gameName(gameCatalogue[index]) + ".rmp";
    dos::File* f = openOutsideFile(file.c_str(), "r", textFileBound);
    if (!f) return;
    std::string line;
    while (readLine(f, line)) {
        if (!line.empty() && line[0] == '#') continue;
        size_t key = line.find("remaplis");
        if (key == std::string::npos) continue;
        size_t eq = line.find('=', key);
        if (eq == std::string::npos) continue;
        copyText(out, 512, trim(line.substr(eq + 1)));
        break;
    }
    dos::fileClose(f);
}
