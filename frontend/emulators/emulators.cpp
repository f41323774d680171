/*
 * Keeps a table of emulator definitions and fills it from text files. Loading sets up slot 0 in
 * code, then gives each definition file that opens the next slot and feeds its lines one by one to
 * a keyword parser, which writes straight into the slot by byte offset. Directory values may be
 * looked up in the emulator's own configuration file, so the path, file name and separator style
 * of a slot must be known before such a value is read. Some fields of slot 0 double as user
 * settings and must survive a reload.
 */
#include "frontend/emulators/emulators.h"
#include "common/text.h"

#include "frontend/emulators/options.h"
#include "frontend/emulators/todaysmame.h"
#include "frontend/files/search.h"
#include "frontend/settings/log.h"
#include "frontend/state/state.h"
#include "platform/dos/dos.h"

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

using namespace txt;

EmulatorDef emulators[kEmulatorSlots];
// Starts at 1 because slot 0 is always counted, even before anything is loaded. Slots from this
// number up hold nothing usable.
int emulatorCount = 1;

namespace {

// In characters. A line of this length and its terminator still fit the 1024-byte buffer that
// lookupEmulatorValue reads a value into.
constexpr size_t kLineMax = 1022;

// Decides how applyEmulatorLine stores a value. Path is text that is normalised afterwards,
// PathType goes through lookupEmulatorValue, and Redirect is stored inverted. Ignored keywords
// stay in the table so that their lines are recognised and dropped, and a shorter keyword in the
// value is not taken instead.
enum class Kind { Text, Number, Path, PathType, Redirect, Ignored };

// Ties a keyword to a place in EmulatorDef. The offset counts bytes from the start of the struct,
// so moving fields is harmless, but a field's type must match the kind: numbers are written as
// int32_t.
struct Keyword {
    const char* key;
    Kind kind;
    size_t offset; // of the field in EmulatorDef
    int capacity;  // bytes of a text field
};

// Path-type values are looked up with 255 characters of room for rompathid
// and 127 for the others.
int lookupCapacity(const Keyword& k) {
    return std::strcmp(k.key, "rompathid") == 0 ? 255 : 127;
}

// The keyword is the member's own name, made into text by the preprocessor, so renaming a member
// also renames the keyword that the files must use.
#define TEXT(k)                                                                                    \
    { #k, Kind::Text, offsetof(EmulatorDef, k), sizeof(EmulatorDef::k) }
#define NUMBER(k)                                                                                  \
    { #k, Kind::Number, offsetof(EmulatorDef, k), 0 }
#define PATHTYPE(k)                                                                                \
    { #k, Kind::PathType, offsetof(EmulatorDef, k), sizeof(EmulatorDef::k) }
// Each list name takes 16 bytes, so clist3 lies 48 bytes into the array. Name 0 has no keyword and
// stays "Standard".
#define CLIST(n)                                                                                   \
    { "clist" #n, Kind::Text, offsetof(EmulatorDef, customListNames) + 16 * n, 16 }
// Keywords count from 1, the array from 0: shift3 is shift[2], 8 bytes into it.
#define SHIFT(n)                                                                                   \
    { "shift" #n, Kind::Number, offsetof(EmulatorDef, shift) + 4 * (n - 1), 0 }

// In table order: between keywords of equal length the earlier one wins.
const Keyword keywords[] = {
    TEXT(name),
    {"path", Kind::Path, offsetof(EmulatorDef, path), sizeof(EmulatorDef::path)},
    TEXT(exe),
    TEXT(ini),
    NUMBER(writetoini),
    NUMBER(iniusesequal),
    NUMBER(iniusesminus),
    TEXT(singlegame),
    TEXT(filepattern),
    NUMBER(directories),
    NUMBER(zipfiles),
    PATHTYPE(rompathid),
    TEXT(incabinetopts),
    TEXT(defaultoptions),
    TEXT(configfile),
    NUMBER(optionsasargs),
    NUMBER(reprogramvga),
    TEXT(gameprefix),
    NUMBER(useextension),
    PATHTYPE(zippath),
    PATHTYPE(singledir),
    NUMBER(needzipext),
    {"redirect", Kind::Redirect, offsetof(EmulatorDef, redirect), 0},
    TEXT(commentchar),
    TEXT(backdrop),
    TEXT(descfile),
    NUMBER(screenshots),
    PATHTYPE(pcxdir),
    TEXT(sssuffix),
    NUMBER(suffixow),
    CLIST(1),
    CLIST(2),
    CLIST(3),
    CLIST(4),
    CLIST(5),
    CLIST(6),
    CLIST(7),
    TEXT(update),
    NUMBER(virtualemu),
    PATHTYPE(pngdir),
    PATHTYPE(flyerdir),
    PATHTYPE(cabdir),
    NUMBER(modexdelay),
    {"modexmode", Kind::Ignored, 0, 0},
    NUMBER(lowercase),
    TEXT(remaplist),
    NUMBER(remaptype),
    NUMBER(blocktext),
    NUMBER(lowlevelredir),
    TEXT(readmefile),
    NUMBER(noremap),
    NUMBER(remapdelay),
    SHIFT(1),
    SHIFT(2),
    SHIFT(3),
    SHIFT(4),
    SHIFT(5),
    SHIFT(6),
    TEXT(clonefile),
    NUMBER(mergedroms),
    NUMBER(supportsrot),
    TEXT(rotleft),
    TEXT(rotright),
    TEXT(norot),
    {"rompath", Kind::Path, offsetof(EmulatorDef, rompath), sizeof(EmulatorDef::rompath)},
    TEXT(lcdlogo),
    TEXT(lcddir),
    {"svgaincabopts", Kind::Ignored, 0, 0},
};
// Stops the build when an entry is added or lost by accident; change the number together with the
// table.
static_assert(sizeof keywords / sizeof keywords[0] == 68);

#undef TEXT
#undef NUMBER
#undef PATHTYPE
#undef CLIST
#undef SHIFT

// Only for kinds that own a field. An Ignored entry has offset 0, which would address the name, so
// applyEmulatorLine returns before it gets here.
char* textField(EmulatorDef& e, const Keyword& k) {
    return reinterpret_cast<char*>(&e) + k.offset;
}
int32_t* numberField(EmulatorDef& e, const Keyword& k) {
    return reinterpret_cast<int32_t*>(reinterpret_cast<char*>(&e) + k.offset);
}

// Every keyword anywhere in the line; the longest wins.
const Keyword* findKeyword(const std::string& line) {
    const Keyword* best = nullptr;
    size_t bestLen = 0;
    for (const Keyword& k : keywords) {
        size_t len = std::strlen(k.key);
        // The line "rompathid=rompath" contains "path", "rompath" and "rompathid"; the last, with
        // 9 characters, wins. The strict comparison keeps the earlier entry on a tie, and the
        // search is case-sensitive.
        if (len > bestLen && line.find(k.key) != std::string::npos) {
            best = &k;
            bestLen = len;
        }
    }
    return best;
}

// Clears whatever an earlier load left in the slot, then sets the few defaults that are not zero.
// Since redirect is stored inverted, the zero left here means that output is redirected unless the
// file says "redirect=0".
void resetSlot(EmulatorDef& e) {
    std::memset(&e, 0, sizeof e);
    e.blocktext = 1;
    e.remapdelay = 1;
    std::strcpy(e.customListNames[0], "Standard");
    // named as MAME's are until the file names them: a tab is never blank
    for (int i = 1; i < kCustomLists; ++i)
        std::snprintf(e.customListNames[i], sizeof e.customListNames[i], "list %d", i);
}

} // namespace

bool readLine(dos::File* f, std::string& line) {
    if (!dos::fileGetLine(f, line)) return false;
    if (line.size() > kLineMax) line.resize(kLineMax);
    return true;
}

void normaliseDirectory(char* dir, int capacity) {
    // a full field keeps its text rather than lose its end
    std::string n = normalisedDirectory(dir);
    // The strict comparison leaves room for the terminator: a 512-byte field takes up to 511
    // characters. Otherwise only the slashes are turned, which cannot change the length.
    if (n.size() < static_cast<size_t>(capacity))
        copyText(dir, capacity, n);
    else
        for (char* p = dir; *p; ++p)
            if (*p == '/') *p = '\\';
}

int currentSlot() {
    return usableCurremu(emulatorCount);
}
EmulatorDef& currentEmulator() {
    return emulators[currentSlot()];
}

// Gives the settings code the addresses and sizes of fields inside slot 0, so these fields are the
// settings themselves. That is why slot 0 must never go through resetSlot, which would wipe them.
void bindMameSettings() {
    EmulatorDef& m = emulators[kMameSlot];
    bindTextSetting("mamepath", m.path, sizeof m.path);
    bindTextSetting("mameexe", m.exe, sizeof m.exe);
    bindTextSetting("infoexe", m.infoExe, sizeof m.infoExe);
    bindTextSetting("remaplist", m.remaplist, sizeof m.remaplist);
    bindTextSetting("backdrop", m.backdrop, sizeof m.backdrop);
    bindTextSetting("lcdlogo", m.lcdlogo, sizeof m.lcdlogo);
    bindTextSetting("lcddir", m.lcddir, sizeof m.lcddir);
    // Starts at 1 because name 0 is fixed text and not a setting.
    for (int i = 1; i < kCustomLists; ++i) {
        std::string key = "clist" + std::to_string(i);
        bindTextSetting(key.c_str(), m.customListNames[i], sizeof m.customListNames[i]);
    }
    bindNumberSetting("redirectmame", &m.redirect);
    for (int i = 0; i < 6; ++i) {
        std::string key = "shift" + std::to_string(i + 1);
        bindNumberSetting(key.c_str(), &m.shift[i]);
    }
}

void initMameDef() {
    EmulatorDef& m = emulators[kMameSlot];
    // the fields that are settings keep their values; the others start anew
    std::strcpy(m.name, "MAME");
    // Must come before the lookups below, which join path and ini without adding a separator.
    normaliseDirectory(m.path, sizeof m.path);
    std::strcpy(m.ini, "mame.cfg");
    for (char* f :
         {m.singlegame, m.filepattern, m.defaultoptions, m.gameprefix, m.rompath, m.singledir,
          m.commentchar, m.zippath, m.sssuffix, m.update, m.descfile, m.clonefile})
        f[0] = 0;
    // Any other value of the setting leaves the cabinet options empty.
    const char* cabinet = settings.incabinet == 1   ? settings.arcmodeopt
                          : settings.incabinet == 2 ? settings.palmodeopt
                                                    : "";
    copyText(m.incabinetopts, sizeof m.incabinetopts, cabinet);
    std::strcpy(m.configfile, "mame.dat");
    // The lookups below depend on this too: iniusesequal tells iniLineValue to split the lines of
    // mame.cfg at "=".
    m.writetoini = m.iniusesequal = 1;
    m.iniusesminus = m.useextension = m.optionsasargs = m.reprogramvga = m.needzipext = 0;
    m.virtualemu = m.modexdelay = m.lowercase = m.noremap = m.suffixow = 0;
    m.directories = m.zipfiles = m.blocktext = m.lowlevelredir = m.mergedroms = 1;
    m.supportsrot = m.remaptype = m.remapdelay = m.screenshots = 1;
    std::strcpy(m.rotleft, "-rol");
    std::strcpy(m.rotright, "-ror");
    std::strcpy(m.norot, "-norotate");
    std::strcpy(m.readmefile, "readme.txt");
    std::memset(m.classCounts, 0, sizeof m.classCounts);
    std::strcpy(m.customListNames[0], "Standard");
    struct Lookup {
        const char* entry;
        char* field;
        int capacity;
        const char* fallback;
        int cut;
    } lookups[] = {
        {"rompath", m.rompathid, 255, ".;roms", 254}, {"pcx", m.pcxdir, 128, "pcx", 126},
        {"snap", m.pngdir, 128, "snap", 126},         {"flyers", m.flyerdir, 64, "flyers", 126},
        {"cabinets", m.cabdir, 64, "cabinets", 126},
    };
    // The capacity limits what the lookup returns, and the cut makes it fit the field. For "pcx"
    // 128 bytes allow 127 characters, and the cut at 126 leaves 126 plus the terminator for the
    // 127-byte field. The fallback is used only when no entry was found.
    for (const Lookup& l : lookups) {
        char value[256];
        if (!lookupEmulatorValue(l.entry, value, l.capacity, kMameSlot))
            std::strcpy(value, l.fallback);
        value[l.cut] = 0;
        std::strcpy(l.field, value);
    }
    // Comes last because it replaces some of the values set above, among them rompathid,
    // writetoini and optionsasargs, and compares pngdir with the fallback "snap".
    applyTodaysMame();
}

void applyEmulatorLine(int slot, const char* text) {
    std::string line = text;
    // Only a "#" in the very first column makes a comment here; the check runs before any
    // trimming.
    if (line.empty() || line[0] == '#') return;
    const Keyword* k = findKeyword(line);
    if (!k || k->kind == Kind::Ignored) return;
    std::string value = line;
    size_t eq = line.find('=');
    // The value is the text between the first "=" and the second, so "exe=a=b" gives "a". A line
    // without "=" is its own value.
    if (eq != std::string::npos) {
        value = line.substr(eq + 1);
        value = value.substr(0, value.find('='));
    }
    value = trim(value);
    EmulatorDef& e = emulators[slot];
    switch (k->kind) {
    case Kind::Text:
        copyText(textField(e, *k), k->capacity, value);
        break;
    case Kind::Path:
        copyText(textField(e, *k), k->capacity, value);
        normaliseDirectory(textField(e, *k), k->capacity);
        break;
    case Kind::Number:
        *numberField(e, *k) = readInt(value.substr(0, 31));
        break;
    case Kind::Redirect:
        *numberField(e, *k) = readInt(value.substr(0, 31)) == 0 ? 1 : 0;
        break;
    // Reads the path, ini and iniusesequal that this slot holds at this moment, so in a definition
    // file those lines have to stand above the path-type ones.
    case Kind::PathType: {
        char out[256];
        lookupEmulatorValue(value.c_str(), out, lookupCapacity(*k), slot);
        // Only the ROM directories have a fallback; the other path-type fields stay empty when
        // nothing is found.
        if (std::strcmp(k->key, "rompathid") == 0 && !out[0]) std::strcpy(out, "roms");
        copyText(textField(e, *k), k->capacity, out);
        break;
    }
    case Kind::Ignored:
        break;
    }
}

int lookupEmulatorValue(const char* value, char* out, int capacity, int slot) {
    out[0] = 0;
    if (!value || !*value) return 0;
    // Literal text needs no configuration file and keeps its case, unlike a value found in the
    // file.
    if (value[0] == '@') {
        copyText(out, capacity, value + 1);
        return 1;
    }
    const EmulatorDef& e = emulators[slot];
    std::string file = std::string(e.path) + e.ini;
    dos::File* f = openOutsideFile(file.c_str(), "r", textFileBound);
    if (!f) return 0;
    std::string name = upper(value), line;
    int result = 0;
    while (readLine(f, line)) {
        std::string u = upper(line);
        size_t b = u.find_first_not_of(' ');
        if (b == std::string::npos || u[b] == '#') continue;
        // The name may stand anywhere in the line and in any case, and the first such line that is
        // not a comment decides.
        if (u.find(name) == std::string::npos) continue;
        char v[1024];
        // The line is handed over from its first non-blank character, so that the fixed offset in
        // iniLineValue counts from the keyword. It is the upper-case copy, so the value comes back
        // in upper case.
        iniLineValue(u.c_str() + b, v, sizeof v, slot);
        copyText(out, capacity, v);
        // Set even when the line has an empty value, so the caller sees an entry that is present
        // but empty and not a missing one.
        result = 1;
        break;
    }
    dos::fileClose(f);
    return result;
}

// With iniusesequal 1 the value follows the first "=". Otherwise it follows the first space at
// index 3 or later: "rompath c:\roms" splits at index 7 and gives "c:\roms". A line without a
// separator gives an empty value.
void iniLineValue(const char* line, char* out, int capacity, int slot) {
    out[0] = 0;
    std::string s = line;
    size_t at = std::string::npos;
    if (emulators[slot].iniusesequal == 1)
        at = s.find('=');
    else if (s.size() > 3)
        at = s.find(' ', 3);
    if (at == std::string::npos) return;
    copyText(out, capacity, trim(s.substr(at + 1)));
}

// Can be called again: the count goes back to 1 and each slot is cleared just before it is
// refilled.
int loadEmulatorDefs() {
    initMameDef();
    emulatorCount = 1;
    // at most 30 files, the first the search returns; 29 slots are free
    std::vector<FoundFile> found(kEmulatorSlots);
    int count = 0;
    findFiles(found.data(), count, "*.app", dos::AttrArchive, kFoundPattern, kEmulatorSlots);
    std::vector<std::string> names;
    for (int i = 0; i < count; ++i)
        names.push_back(found[i].name);
    // The sorted order decides the slot numbers, and with them which emulator a stored number
    // selects. Sorting without regard to case makes this independent of the order in which the
    // search returns the files.
    std::sort(names.begin(), names.end(),
              [](const std::string& a, const std::string& b) { return upper(a) < upper(b); });
    for (const std::string& n : names) {
        if (emulatorCount >= kEmulatorSlots) break; // the 30th file is left unread
        dos::File* f = openOutsideFile((n + ".app").c_str(), "r", textFileBound);
        if (!f) continue;
        // The slot is taken only after the file has opened, so an unreadable file leaves no gap in
        // the table.
        int slot = emulatorCount++;
        resetSlot(emulators[slot]);
        std::string line;
        while (readLine(f, line))
            applyEmulatorLine(slot, line.c_str());
        dos::fileClose(f);
    }
    return emulatorCount;
}
