// Defaults, the settings file, the command line and the option texts, all
// driven by the one table.
#include "frontend/settings/settings.h"
#include "frontend/settings/log.h"
#include "common/text.h"

#include "platform/dos/dos.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdio>
#include <cstring>
#include <map>
#include <string_view>
#include <unordered_map>

using namespace txt;

// Static storage starts as zeros, so a slot that no list has filled reads as "".
char optionTexts[kOptionTexts][kOptionTextSize];

namespace {

bool isSpace(char c) {
    // isspace is undefined for negative values, which a plain char above 0x7F can have; hence the
    // cast.
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}

int32_t saturate(int64_t v) {
    return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

// Turns a file value into the memory value; fileValue is the way back. With base 680 a file's 3 is
// stored as 683. A negated row turns 0 into 1 and anything else into 0, so the file's 1 for yes
// becomes the 0 that isYes tests for.
void storeNumber(const NumberSetting& row, int64_t fileVal) {
    // The sum is made in 64 bits and clamped again, so a huge number in the file ends at the
    // int32_t limit instead of overflowing.
    int32_t v = saturate(saturate(fileVal) + int64_t(row.base));
    if (row.negate) v = v == 0 ? 1 : 0;
    // A byte row has a single byte of storage; a four-byte write would run over its neighbours.
    if (row.isByte)
        *static_cast<uint8_t*>(row.var) = static_cast<uint8_t>(v);
    else
        *static_cast<int32_t*>(row.var) = v;
}

// The whole texts of the values their variables cut, by variable.
std::map<const char*, std::string>& cutTexts() {
    // The map compares addresses, not characters, so a lookup needs the very pointer that the
    // row's var holds.
    static std::map<const char*, std::string> texts;
    return texts;
}

// A control character in a value becomes a blank: a line feed would start
// a setting line of its own in the file, a Ctrl-Z would end the file there.
void storeText(const TextSetting& row, const std::string& value) {
    // One byte is kept for the NUL: a width of 16 stores 15 characters, and a longer value is also
    // remembered whole.
    size_t n = std::min(value.size(), static_cast<size_t>(row.width - 1));
    if (n < value.size())
        cutTexts()[row.var] = value;
    else
        cutTexts().erase(row.var);
    for (size_t i = 0; i < n; ++i) {
        unsigned char c = static_cast<unsigned char>(value[i]);
        row.var[i] = c < 0x20 || c == 0x7F ? ' ' : value[i];
    }
    row.var[n] = 0;
}

// Keys to rows, made once from the table (645 rows: a file of them must not
// compare every line with every key).
template <typename Row> Row* findRow(std::vector<Row>& table, const char* key) {
    // Each row type gets its own index, as the statics belong to the template instance. The index
    // holds views of the rows' key texts and is rebuilt when the table's size changes, so a key
    // changed in place would go unnoticed. The returned pointer is into the vector and does not
    // outlive its growth.
    static std::unordered_map<std::string_view, size_t> index;
    static size_t indexed = 0;
    if (indexed != table.size()) {
        index.clear();
        for (size_t i = 0; i < table.size(); ++i)
            index.emplace(table[i].key, i); // the first row of a key wins, as a scan would
        indexed = table.size();
    }
    auto it = index.find(key);
    return it == index.end() ? nullptr : &table[it->second];
}

TextSetting* textRow(const char* key) {
    return findRow(textSettings, key);
}

NumberSetting* numberRow(const char* key) {
    return findRow(numberSettings, key);
}

void appendf(std::string& out, const char* format, ...) __attribute__((format(printf, 2, 3)));
void appendf(std::string& out, const char* format, ...) {
    va_list ap, copy;
    va_start(ap, format);
    // The measuring pass uses up an argument list, so it works on a copy and leaves the real one
    // for the writing pass.
    va_copy(copy, ap);
    int n = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    if (n > 0) {
        size_t at = out.size();
        // vsnprintf also writes a NUL; the extra byte makes room for it and is taken off again
        // afterwards.
        out.resize(at + n + 1);
        std::vsnprintf(&out[at], n + 1, format, ap);
        out.resize(at + n);
    }
    va_end(ap);
}

} // namespace

const TextSetting* findTextSetting(const char* key) {
    return textRow(key);
}

std::string textBeforeCut(const char* var) {
    auto it = cutTexts().find(var);
    return it == cutTexts().end() ? std::string() : it->second;
}
const NumberSetting* findNumberSetting(const char* key) {
    return numberRow(key);
}

void setDefaults() {
    for (const TextSetting& r : textSettings)
        storeText(r, r.def);
    // The table's defaults are file values, so they pass through the same base and negate steps as
    // a value read from the file.
    for (const NumberSetting& r : numberSettings)
        storeNumber(r, r.def);
}

void applySettingsLine(const std::string& raw) {
    if (raw.empty() || raw[0] == '#') return;
    std::string line = trim(raw);
    size_t eq = line.find('=');
    if (eq == std::string::npos) return; // no key can match without "="
    std::string key;
    // Blanks inside the key are dropped too, so "saver time = 5" finds savertime.
    for (size_t i = 0; i < eq; ++i)
        if (!isSpace(line[i])) key += line[i];
    size_t v = eq + 1;
    while (v < line.size() && isSpace(line[v]))
        ++v;
    std::string value = line.substr(v);
    // The value ends at a second "=": "key = a = b" stores "a".
    value = trim(value.substr(0, value.find('=')));
    // The lookup is exact, capitals included, unlike the command line's; a key that neither table
    // has is ignored.
    if (TextSetting* t = textRow(key.c_str())) {
        storeText(*t, value);
    } else if (NumberSetting* n = numberRow(key.c_str())) {
        storeNumber(*n, readNumber(value));
    }
}

int loadSettings(const char* fileName) {
    // The defaults go in first, so a key that the file leaves out, or a file that cannot be
    // opened, still leaves each row with a value.
    setDefaults();
    dos::File* f = openOutsideFile(fileName, "r", textFileBound);
    if (!f) return 0;
    std::string line;
    while (dos::fileGetLine(f, line))
        applySettingsLine(line);
    dos::fileClose(f);
    return 1;
}

// Undoes storeNumber: 683 with base 680 gives 3, and a negated row flips back without using its
// base.
int32_t fileValue(const NumberSetting& row) {
    int32_t memory =
        row.isByte ? *static_cast<const uint8_t*>(row.var) : *static_cast<const int32_t*>(row.var);
    if (row.negate) return memory == 0 ? 1 : 0;
    return saturate(int64_t(memory) - row.base);
}

std::string settingsFileText(const char* title) {
    std::string out;
    appendf(out,
            "#############################\n# %s Config File #\n#############################\n",
            title);
    for (const TextSetting& r : textSettings) {
        // A row without a comment gets no heading and follows directly under the row before it.
        // Headings start with "#", which applySettingsLine skips when the file is read back.
        if (*r.comment) appendf(out, "\n#%s\n", r.comment);
        appendf(out, "%s=%s\n", r.key, r.var);
    }
    for (const NumberSetting& r : numberSettings) {
        if (*r.comment) appendf(out, "\n#%s\n", r.comment);
        appendf(out, "%s=%d\n", r.key, fileValue(r));
    }
    return out;
}

int saveSettings(const char* title, const char* fileName) {
    // the old file is replaced only by a complete new one
    return dos::writeWholeFile(fileName, settingsFileText(title), true) == 0 ? 0 : -1;
}

std::string optionListText(const char* title) {
    std::string out;
    appendf(out, "%s\n", title);
    out += "Command Line Options:\n-----------------------------------\n";
    for (const TextSetting& r : textSettings)
        appendf(out, "-%s <val>  : %s\n", r.key, r.comment);
    for (const NumberSetting& r : numberSettings)
        appendf(out, "-%s <val>  : %s\n", r.key, r.comment);
    out += "-----------------------------------\n";
    return out;
}

int parseCommandLine(int argc, const char* const* argv, const char* title) {
    // Options start at argument 2, so a help request is recognised in that place alone.
    if (argc > 2 && (equalNoCase(argv[2], "-help") || equalNoCase(argv[2], "-?"))) {
        std::fputs(optionListText(title).c_str(), stdout);
        return 1;
    }
    // every argument is tried as an option name, values included
    for (int i = 2; i < argc; ++i) {
        if (argv[i][0] != '-') continue;
        const char* name = argv[i] + 1;
        bool last = i + 1 >= argc;
        for (const NumberSetting& r : numberSettings) {
            if (!equalNoCase(name, r.key)) continue;
            // An option at the very end has no value and leaves its setting as it was.
            if (!last) storeNumber(r, readNumber(trim(argv[i + 1])));
            goto next;
        }
        for (const TextSetting& r : textSettings) {
            if (!equalNoCase(name, r.key)) continue;
            // The text is taken as given, without the trimming that a line of the settings file
            // gets.
            if (!last) storeText(r, argv[i + 1]);
            goto next;
        }
    next:;
    }
    return 0;
}

int bindTextSetting(const char* key, char* storage, int width) {
    TextSetting* r = textRow(key);
    // A width below 1 would leave no room for the NUL that storeText writes.
    if (!r || width < 1) return -1;
    // The value is copied out before the row is pointed elsewhere, then stored again under the new
    // width, which may cut it.
    std::string value = r->var;
    r->var = storage;
    r->width = width;
    storeText(*r, value);
    return 0;
}

int bindNumberSetting(const char* key, int32_t* storage) {
    NumberSetting* r = numberRow(key);
    // Byte rows are refused because the new storage is an int32_t. The memory value moves across
    // as it is, so the base is not added twice.
    if (!r || r->isByte) return -1;
    *storage = *static_cast<int32_t*>(r->var);
    r->var = storage;
    return 0;
}

// Piece n lands at base + n: "Yes,No" from 1020 fills 1020 and 1021 and returns 2. An empty list
// still counts as one empty piece.
int fillOptionList(int base, const char* list) {
    int count = 0;
    std::string s = list;
    size_t i = 0;
    while (true) {
        size_t j = s.find(',', i);
        std::string piece = trim(s.substr(i, j == std::string::npos ? std::string::npos : j - i));
        int at = base + count;
        // A piece outside the table is not stored but still counts in the result.
        if (at >= 0 && at < kOptionTexts) {
            std::strncpy(optionTexts[at], piece.c_str(), kOptionTextSize - 1);
            // strncpy leaves out the NUL when a piece fills all 15 characters.
            optionTexts[at][kOptionTextSize - 1] = 0;
        }
        ++count;
        if (j == std::string::npos) break;
        i = j + 1;
    }
    return count;
}

// The order within each list is the meaning of the stored number: "Screens" is the fifth saver, so
// its memory value is 684, matching kSaverScreens. Some ranges touch: the tints take 1000 to 1004
// and the next list starts at 1005, so a sixth tint would be overwritten.
void fillSettingOptionLists() {
    fillOptionList(kBaseAutorotate, "No,Right,Left");
    fillOptionList(kBaseMousetype, "None,Standard,Trackball,Spinner");
    fillOptionList(kBaseSavertype, "Lens,Puzzle,Stars,Puzzle2,Screens,Screens3D,SS.Lens,SS.Smear,"
                                   "SS.Explode,SS.Slats,Blank,JukeBox");
    fillOptionList(kBaseAltShot, "Snap,Flyers,Cabinet");
    fillOptionList(kBaseFontsize, "6x8,8x8,8x12,8x16");
    fillOptionList(kBaseScheme, "Standard,Pastel,Matrix,Blue");
    fillOptionList(kBaseInformation, "Games,Games+Tot,Full,S.S.Only,S.S.+Name");
    fillOptionList(kBaseShiftkey, "Start 1,Start 2");
    std::string actions = "None";
    for (int i = 0; i < kKeyActions; ++i) {
        // Takes the 25 rows from "kup" on by position, so the key rows must exist and stand
        // together in the table in KeyAction order. "None" is 840, kup 841 and k2right 865, which
        // puts the two letter jumps at 866 and 867.
        const NumberSetting* r = numberRow("kup") + i;
        actions += std::string(",") + r->key;
    }
    // the letter jump's two controls, which only joystick buttons name
    actions += ",kprvletter,knxtletter";
    fillOptionList(kBaseActions, actions.c_str());
    fillOptionList(kBaseSstype, "Standard,Cycle,Random");
    fillOptionList(kBaseJoytype,
                   "None,2Button,4Button,6Button,8Button,Sidewinder,GamePadPro,PSX Pad");
    fillOptionList(kBaseVideoMode, "320x200,640x480");
    fillOptionList(kBaseFiledrive, "A,B,C,D,E,F,G,H,I,J,K,L,M,N,O,P,Q,R,S,T,U,V,W,X,Y,Z");
    fillOptionList(kBaseShotposition, "Centre,TopRight,BotRight,MidRight");
    fillOptionList(kBaseScreentint, "Normal,Red,Green,Blue,Grey");
    fillOptionList(kBaseStartlastgame, "Never,If Run,Always");
    fillOptionList(kBaseCapitalise, "None,Short,Long,All");
    fillOptionList(kBaseYesNo, "Yes,No");
}

const char* optionText(int32_t value) {
    if (value < 0 || value >= kOptionTexts) return "";
    return optionTexts[value];
}

// ---- values brought into range for use ----

int usableOption(int32_t value, int32_t base, int count) {
    int64_t v = int64_t(value) - base;
    if (v < 0 || v >= count) return 0;
    return static_cast<int>(v);
}

namespace {
// The emulator number is clamped as well, so the per-emulator arrays are never indexed outside
// their 30 entries.
int slot(int emulator) {
    return std::clamp(emulator, 0, kEmulatorSlots - 1);
}
int inRange(int32_t v, int lo, int hi, int fallback) {
    return v < lo || v > hi ? fallback : v;
}
} // namespace

int usableCurremu(int emulatorCount) {
    // At least one emulator is assumed, so a count of 0 still gives slot 0.
    int count = std::clamp(emulatorCount, 1, kEmulatorSlots);
    return inRange(settings.curremu, 0, count - 1, 0);
}
int usableLastcustom(int emulator) {
    return inRange(settings.lastcustom[slot(emulator)], 0, kCustomLists - 1, 0);
}
int usableDisprot(int emulator) {
    return inRange(settings.disprot[slot(emulator)], 0, 3, 0);
}
int usableOrientation(int emulator) {
    return inRange(settings.orientation[slot(emulator)], 0, 2, 0);
}
int usableFontsize() {
    return usableOption(settings.fontsize, kBaseFontsize, 4);
}
int usableScheme() {
    // Accepts five values although the list names four texts: 724 is valid and gives 4.
    return usableOption(settings.scheme, kBaseScheme, 5);
}
int usableTicks() {
    // a fifth to five times the clock's own rate: beyond, a 3-second wait
    // would never end or pass at once
    return inRange(settings.ticks, 18, 455, 91);
}
int usableLcdserialport() {
    return inRange(settings.lcdserialport, 1, 4, 1);
}
int usableMousesens(int32_t value) {
    // Out-of-range values go to the nearer limit here, not to a fixed fallback: 10 becomes 50 and
    // 900 becomes 200.
    return std::clamp(value, 50, 200);
}

int usableLcdbaud() {
    static const int32_t rates[] = {50, 300, 600, 2400, 4800, 9600, 19200, 38400, 57600, 115200};
    // Only an exact match counts; 14400 is not rounded to a neighbour but becomes 9600.
    for (int32_t r : rates)
        if (settings.lcdbaud == r) return r;
    return 9600;
}
