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
#include <cctype>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <unordered_map>

using namespace txt;

const unsigned char kCatalogueHeader[kHeaderSize] = {'R', 'M', 'S', '3', '2',
                                                     'B', 'I', 'T', '5', 0x02};
namespace {
const unsigned char kOldHeader[kHeaderSize] = {'R', 'M', 'S', '3', '2', 'B', 'I', 'T', '4', 0x02};
constexpr int kOldRecordSize = 232;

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
    out[size - 1] = 0;
}

int listSetting(int32_t memory, int32_t base) {
    int64_t v = int64_t(memory) - base;
    return v >= 0 && v <= 7 ? static_cast<int>(v) : -1; // 8 is "don't move"
}

void nameEntry(FoundFile& f, const TextList& names) {
    f.vertical = 0;
    f.working = 1;
    f.vector = 0;
    f.parent[0] = 0;
    const char* rec = names.find(f.name);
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

struct ScopedDirectory {
    std::string saved = dos::currentDirectory();
    ~ScopedDirectory() { dos::changeDirectory(saved.c_str()); }
};

} // namespace

std::vector<GameEntry> gameCatalogue(kMaxGames);
int catalogueCount = 0;
int listCursor = 0;
TextList gameInfoList;

int classColumn(int c) {
    if (c == 0) return 1;
    if (c >= 1 && c <= 3) return 2;
    if (c == 4) return 3;
    return 0;
}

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
    return std::string(startDirectory) + currentEmulator().name + ".rms";
}

void capitalise(char* text) {
    bool start = true;
    for (char* p = text; *p; ++p) {
        unsigned char c = static_cast<unsigned char>(*p);
        *p = static_cast<char>(start ? std::toupper(c) : std::tolower(c));
        start = c == ' ';
    }
}

int mergeFoundList(FoundFile* list, int count, const TextList& names, const TextList& clones) {
    const EmulatorDef& e = currentEmulator();
    if (e.singlegame[0]) {
        std::memset(&list[0], 0, sizeof list[0]);
        list[0].nameFound = 1;
        copyText(list[0].description, sizeof list[0].description, e.singlegame);
        return 1;
    }
    int slot = currentSlot();
    bool merged = e.mergedroms == 1 && settings.mergedroms[slot] == 0;
    int found = count;
    std::unordered_map<std::string, int> onDisk;
    for (int i = 0; i < found; ++i)
        onDisk.emplace(upper(list[i].name), i);
    for (int i = 0; i < found; ++i) {
        nameEntry(list[i], names);
        if (!merged) continue;
        for (const TextList::Key& record : clones.findAll(list[i].name)) {
            // a clone compares with every entry found: the found list is not sorted
            std::string clone = upper(TextList::field(clones.text.c_str() + record.at, 1));
            if (clone.empty() || onDisk.count(clone)) continue;
            if (count >= kMaxGames) break;
            FoundFile c;
            std::memset(&c, 0, sizeof c);
            copyText(c.name, sizeof c.name, clone);
            copyText(c.description, sizeof c.description, clone);
            c.kind = static_cast<uint8_t>(list[i].kind | kFoundClone);
            nameEntry(c, names);
            if (c.nameFound || isYes(settings.unknowns)) list[count++] = c;
        }
    }
    // by description without regard to case, each key made once
    std::vector<std::string> keys(count);
    std::vector<int> order(count);
    for (int i = 0; i < count; ++i) {
        keys[i] = upper(list[i].description);
        order[i] = i;
    }
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return keys[a] < keys[b]; });
    std::vector<FoundFile> sorted(count);
    for (int i = 0; i < count; ++i)
        sorted[i] = list[order[i]];
    std::copy(sorted.begin(), sorted.end(), list);
    return count;
}

int writeCatalogueFile(const FoundFile* list, int count, const TextList& neogeo) {
    EmulatorDef& e = currentEmulator();
    std::string fileName = catalogueFileName();
    std::string temp = std::string(startDirectory) + "r$.tmp";
    // the quick index: each old record by its name
    std::unordered_map<std::string, GameEntry> old;
    dos::fileDelete(temp.c_str());
    std::string bytes;
    if (dos::readWholeFile(fileName.c_str(), bytes) && bytes.size() >= kHeaderSize) {
        size_t records = std::min<size_t>((bytes.size() - kHeaderSize) / kRecordSize, kMaxGames);
        for (size_t i = 0; i < records; ++i) {
            GameEntry g;
            decodeEntry(reinterpret_cast<const unsigned char*>(bytes.data()) + kHeaderSize +
                            i * kRecordSize,
                        g);
            old.emplace(upper(g.name), g);
        }
    }
    dos::File* out = dos::fileOpen(temp.c_str(), "wb");
    if (!out) {
        reportCannotWrite(fileName.c_str(), dos::lastErrorText());
        return 0;
    }
    dos::fileWrite(kCatalogueHeader, 1, kHeaderSize, out);
    std::memset(e.classCounts, 0, sizeof e.classCounts);
    int neo = listSetting(settings.customneo, kBaseCustomList);
    int vec = listSetting(settings.customvector, kBaseCustomList);
    int rotate = usableOption(settings.autorotate, kBaseAutorotate, 3);
    int written = 0;
    bool ok = true;
    std::string why;
    for (int i = 0; i < count; ++i) {
        const FoundFile& f = list[i];
        if (!(f.nameFound == 1 || isYes(settings.unknowns) || e.filepattern[0])) {
            logMessage(1, "name NOT found for %d : %s", i, f.name);
            continue;
        }
        GameEntry g;
        std::memset(&g, 0, sizeof g);
        copyText(g.name, sizeof g.name, f.name);
        logMessage(1, "game %d : %s = %s", i, g.name, f.description);
        auto it = old.find(upper(g.name));
        if (it != old.end()) {
            g.flags = it->second.flags;
            g.ownOptions = it->second.ownOptions;
            std::memcpy(g.optionValues, it->second.optionValues, sizeof g.optionValues);
        }
        copyText(g.description, sizeof g.description, f.description);
        copyText(g.parent, sizeof g.parent, f.parent);
        copyText(g.extension, sizeof g.extension, f.extension);
        g.kind = f.kind;
        g.dirty = 0;
        g.position = kHeaderSize + written * kRecordSize;
        if (neo >= 0 && neogeo.find(g.name)) setGameList(g, neo);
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
        if (ok && dos::fileWrite(rec, 1, kRecordSize, out) != kRecordSize) {
            ok = false;
            why = dos::lastErrorText();
        }
        ++written;
    }
    if (ok && dos::fileSync(out) != 0) {
        ok = false;
        why = dos::lastErrorText();
    }
    if (dos::fileClose(out) != 0 && ok) {
        ok = false;
        why = dos::lastErrorText();
    }
    if (ok && dos::fileReplaceSynced({{temp, fileName}}) != 0) {
        ok = false;
        why = dos::lastErrorText();
    }
    if (!ok) {
        // the old catalogue stands: its games, not the new ones, are listed
        reportCannotWrite(fileName.c_str(), why);
        dos::fileDelete(temp.c_str());
        countCatalogueFile(fileName.c_str()); // the old file stands, and its counts
        return 0;
    }
    return written;
}

int countCatalogueFile(const char* fileName) {
    EmulatorDef& e = currentEmulator();
    std::memset(e.classCounts, 0, sizeof e.classCounts);
    dos::File* f = openOutsideFile(fileName, "rb", kListFileBound);
    if (!f) return 0;
    unsigned char header[kHeaderSize];
    int n = 0;
    if (dos::fileRead(header, 1, kHeaderSize, f) == kHeaderSize) {
        unsigned char rec[kRecordSize];
        // a partial last record is no record
        while (dos::fileRead(rec, 1, kRecordSize, f) == kRecordSize) {
            int c = (rec[96] >> 4) & 7;
            e.classCounts[c][0]++;
            if (int col = classColumn(rec[96] & 7)) e.classCounts[c][col]++;
            ++n;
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
        std::string bytes;
        if (!dos::readWholeFile(name.c_str(), bytes)) continue;
        if (bytes.size() >= kHeaderSize &&
            std::memcmp(bytes.data(), kCatalogueHeader, kHeaderSize) == 0)
            continue;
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

int buildCatalogue(int& count, int displayMode, int lastGame, bool ignoreInstantStart) {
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

    if (records < 0) {
        std::unique_ptr<FoundFile[]> found(new (std::nothrow) FoundFile[kMaxGames]);
        if (!found) {
            std::printf("%s\n", kGameListMemoryFailure);
            return -1;
        }
        int n = 0;
        const char* why = nullptr;
        {
            ScopedDirectory back;
            dos::criticalErrorClear();
            if (dos::changeDirectory(e.path) != 0) {
                why = "emulator directory cannot be entered";
            } else {
                n = buildFoundList(found.get(), kMaxGames);
                if (dos::criticalErrorTest()) why = "a drive could not be read";
            }
        }
        int oldRecords =
            dos::fileExists(fileName.c_str()) ? countCatalogueFile(fileName.c_str()) : 0;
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
                n = mergeFoundList(found.get(), n, names, clones);
                records = writeCatalogueFile(found.get(), n, neogeo);
            }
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
    if (index < 0 || index >= catalogueCount || index >= kMaxGames) return;
    std::string file =
        std::string(startDirectory) + e.name + "\\" + gameCatalogue[index].name + ".rmp";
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
