// The displayed view: which records of the catalogue file are loaded, the
// filters, the write-back of changed records, and the random game order.
#include "common/text.h"
#include "frontend/catalogue/catalogue.h"

#include "frontend/catalogue/categories.h"
#include "frontend/catalogue/history.h"

#include "frontend/emulators/emulators.h"
#include "frontend/settings/log.h"
#include "frontend/settings/settings.h"
#include "frontend/state/state.h"
#include "platform/dos/dos.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>

using namespace txt;

// After prepareRandomOrder(n) this is a permutation of 0 .. n-1, or empty when n is 0 or less.
// nextRandomGame walks it with settings.randomidx and skips numbers the view does not reach.
std::vector<int32_t> randomOrder;
int listRows = 20;

namespace {

uint32_t randomState = 1;

} // namespace

// Classes 1 to 3 share one mode, so a game of class 2 shows in modes 0 and 2 only. An unknown mode
// fits nothing, which is why currentViewRule turns one into 0 first.
bool classFits(int c, int mode) {
    switch (mode) {
    case 0:
        return true;
    case 1:
        return c == 0;
    case 2:
        return c >= 1 && c <= 3;
    case 3:
        return c == 4;
    default:
        return false;
    }
}

namespace {

bool between(long v, int32_t lo, int32_t hi) {
    return v >= lo && v <= hi;
}

// A year the filters can read: four digits. "19??" and "198?" pass like an empty one.
bool fourDigitYear(const std::string& y) {
    return y.size() == 4 && std::all_of(y.begin(), y.end(), [](char c) {
               return std::isdigit(static_cast<unsigned char>(c));
           });
}

std::string randomFileName() {
    return std::string(startDirectory) + currentEmulator().name + ".rnd";
}

// Needs randomOrder to hold n entries already. The right length, the range check and the lack of
// repeats together prove a permutation. On false some entries may have been overwritten, so the
// caller must fill all of them again.
bool readRandomFile(int n) {
    dos::File* f = openOutsideFile(randomFileName().c_str(), "rb", kListFileBound);
    if (!f) return false;
    long len = dos::fileLength(f);
    bool ok = len == static_cast<long>(n) * 4;
    std::vector<bool> seen(n, false);
    for (int i = 0; ok && i < n; ++i) {
        unsigned char b[4];
        ok = dos::fileRead(b, 1, 4, f) == 4;
        int32_t v = static_cast<int32_t>(uint32_t(b[0]) | uint32_t(b[1]) << 8 |
                                         uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24);
        // only a permutation of 0 .. n-1 is an order
        ok = ok && v >= 0 && v < n && !seen[v];
        if (ok) {
            seen[v] = true;
            randomOrder[i] = v;
        }
    }
    dos::fileClose(f);
    return ok;
}

void writeRandomFile() {
    dos::File* f = dos::fileOpen(randomFileName().c_str(), "wb");
    if (!f) return;
    // in one write: an order of a full set is tens of thousands of numbers
    std::vector<unsigned char> bytes;
    bytes.reserve(randomOrder.size() * 4);
    // Low byte first, as readRandomFile puts them together: 258 is stored as the bytes 2, 1, 0, 0.
    for (int32_t v : randomOrder)
        for (int i = 0; i < 4; ++i)
            bytes.push_back(
                static_cast<unsigned char>((static_cast<uint32_t>(v) >> (8 * i)) & 0xFF));
    dos::fileWrite(bytes.data(), 1, bytes.size(), f);
    dos::fileClose(f);
}

// The record positions written back must be those of records of the file,
// checked in 64 bits: a stored position near 2^31 must not wrap past the check.
bool validPosition(int32_t pos, long fileLength) {
    int64_t p = pos;
    // A record must start a whole number of records after the header and end within the file, so a
    // write in place can neither straddle two records nor make the file longer.
    return p >= kHeaderSize && (p - kHeaderSize) % kRecordSize == 0 &&
           p + kRecordSize <= int64_t(fileLength);
}

void reloadView() {
    int slot = currentSlot();
    // The old scroll offset and cursor belong to the view being replaced, so both go back to the
    // top before the new one is loaded.
    settings.offset[slot] = 0;
    listCursor = 0;
    loadView(usableDisprot(slot));
}

} // namespace

namespace {

// A game's record of the information list; the manufacturer only when
// asked (the filters do not read it, the information window does).
bool readInformation(const char* name, GameInfo& g, bool manufacturer) {
    // Reset first, so that a game without a record, or with a short one, keeps no values of the
    // game read before it.
    g = GameInfo();
    const char* rec = gameInfoList.find(name);
    if (!rec) return false;
    g.name = name;
    // the record's fields in one pass: a view of a full set reads one per game
    std::string_view fields[7];
    const char* p = rec + 1; // past the '^'
    int wanted = manufacturer ? 7 : 6; // the manufacturer is the last field
    for (int k = 0; k < wanted; ++k) {
        const char* end = p + std::strcspn(p, "{^");
        fields[k] = std::string_view(p, end - p);
        // A record that ends early leaves its remaining fields as empty views, which the code
        // below reads like empty fields.
        if (*end != '{') break;
        p = end + 1;
    }
    std::string_view f1 = fields[1]; // "@" and the bytes
    if (f1.size() >= 2 && f1[0] == '@') {
        // The byte is packed: bit 0 the status, bit 1 vector, bit 2 horizontal, bits 3 to 6 the
        // buttons. 0x1D gives a good status, no vector, horizontal and 3 buttons.
        unsigned char hw = static_cast<unsigned char>(f1[1]);
        g.statusGood = hw & 1;
        g.vector = (hw >> 1) & 1;
        g.horizontal = (hw >> 2) & 1;
        g.vertical = !g.horizontal;
        g.buttons = (hw >> 3) & 15;
        // The four counts follow the packed byte as raw bytes, from f1[2] to f1[5]. One that is
        // not there reads as 0.
        int* bytes[4] = {&g.frequency, &g.players, &g.coins, &g.colourDepth};
        for (size_t i = 0; i < 4; ++i)
            *bytes[i] = i + 2 < f1.size() ? static_cast<unsigned char>(f1[i + 2]) : 0;
        if (f1.size() < 6) return true; // the record ended at a byte of 0
    }
    g.colours = readInt(fields[2]);
    g.resolution = fields[3];
    g.control = fields[4];
    g.year = fields[5];
    if (manufacturer) g.manufacturer = fields[6];
    return true;
}

} // namespace

bool gameInformation(const char* name, GameInfo& g) {
    return readInformation(name, g, true);
}

// Each limit is an array by custom list, and l picks the column. The tests are independent of each
// other, so the first that fails decides.
bool passesFilters(const GameInfo& g, int l) {
    const Settings& s = settings;
    if (!between(g.players, s.minfiltplay[l], s.maxfiltplay[l])) return false;
    // A year that is not four digits skips the range test, so a game of unknown date is not hidden
    // by it.
    if (fourDigitYear(g.year) && !between(readInt(g.year), s.minyear[l], s.maxyear[l]))
        return false;
    if (!between(g.frequency, s.minfreq[l], s.maxfreq[l])) return false;
    if (!between(g.coins, s.minslots[l], s.maxslots[l])) return false;
    // A resolution that starts with "0" marks a vector game here. It has no width or height to
    // compare, so the size limits are skipped for it.
    bool vector = !g.resolution.empty() && g.resolution[0] == '0';
    if (!vector) {
        // "%dx%d": width, "x", height
        size_t x = g.resolution.find('x');
        int w = readInt(std::string_view(g.resolution).substr(0, x));
        // "320x240" gives 320 and 240. Without an "x" the height is 0; the test is needed because
        // npos + 1 wraps to 0 and would read the width again as the height.
        int h = x == std::string::npos ? 0 : readInt(std::string_view(g.resolution).substr(x + 1));
        if (!between(w, s.minxres[l], s.maxxres[l]) || !between(h, s.minyres[l], s.maxyres[l]))
            return false;
    }
    struct Control {
        const int32_t* on;
        const char* name;
    } controls[] = {{s.joy2way, "joy2way"},
                    {s.joy4way, "joy4way"},
                    {s.joy8way, "joy8way"},
                    {s.dbljoy2way, "doublejoy2way"},
                    {s.dbljoy4way, "doublejoy4way"},
                    {s.dbljoy8way, "doublejoy8way"},
                    {s.paddle, "paddle"},
                    {s.dial, "dial"},
                    {s.trackball, "trackball"},
                    {s.stick, "stick"}};
    // A control is refused only when its own switch is off. One that matches no name in the table
    // passes.
    for (const Control& c : controls)
        if (!isYes(c.on[l]) && equalNoCase(g.control, c.name)) return false;
    if (!between(g.buttons, s.minbuttons[l], s.maxbuttons[l])) return false;
    if (!isYes(s.horizontal[l]) && g.horizontal) return false;
    if (!isYes(s.vertical[l]) && g.vertical) return false;
    if (!isYes(s.vector[l]) && vector) return false;
    if (!isYes(s.raster[l]) && !vector) return false;
    return true;
}

ViewRule currentViewRule(int mode) {
    int slot = currentSlot();
    ViewRule r;
    // list is also the column of the filter settings that viewTakes hands to passesFilters, so
    // with copies on, games of other lists are judged by the shown list's filters.
    r.list = usableLastcustom(slot);
    r.mode = mode >= 0 && mode <= 3 ? mode : 0;
    r.copies = isYes(settings.customiscopy[slot]);
    r.filters = slot == kMameSlot && isYes(settings.filtersactive);
    return r;
}

bool viewTakes(const GameEntry& g, const ViewRule& r) {
    return viewTakes(g, r, gameName(g));
}

bool viewTakes(const GameEntry& g, const ViewRule& r, const std::string& name) {
    // The list and class tests need only the entry itself, so they come before the lookup in the
    // information list, which is then made only for games that could still be shown.
    if (!(gameList(g) == r.list || r.copies) || !classFits(gameClass(g), r.mode)) return false;
    GameInfo info;
    // a game without an information record passes
    return !r.filters || !readInformation(name.c_str(), info, false) || passesFilters(info, r.list);
}

void loadView(int displayMode) {
    EmulatorDef& e = currentEmulator();
    int slot = currentSlot();
    int list = usableLastcustom(slot);
    int mode = displayMode >= 0 && displayMode <= 3 ? displayMode : 0;
    if (historyViewShown()) {
        loadHistoryView(mode);
        return;
    }
    // Set before the file is opened, so a catalogue that cannot be read gives an empty view and a
    // class count of 0, not the last view's games.
    catalogueCount = 0;
    dos::File* f = openOutsideFile(catalogueFileName().c_str(), "rb", kListFileBound);
    if (f) {
        logMessage(1, "Read game list from disk");
        long length = dos::fileLength(f);
        uint32_t records =
            length > kHeaderSize ? uint32_t((length - kHeaderSize) / kRecordSize) : 0;
        loadWholeNames(records);
        gameCatalogue.reserve(records);
        ViewRule rule = currentViewRule(mode);
        int hidden = hiddenKinds();
        std::string category = slot == kMameSlot ? settings.category : "";
        if (!category.empty() && categoryIndex(category) < 0) {
            // a category the lists no longer have (catver.ini gone or changed)
            logMessage(1, "No category %s any more: the whole list", category.c_str());
            // The setting is cleared too, not just the local copy, so the next load does not look
            // for the same category again.
            settings.category[0] = 0;
            category.clear();
        }
        long left[5] = {}; // by kind bit, then by category
        // records in blocks: a catalogue of a full set is read in a few calls
        constexpr size_t kBlock = 512;
        std::vector<unsigned char> block(kBlock * kRecordSize);
        unsigned char header[kHeaderSize];
        if (dos::fileRead(header, 1, kHeaderSize, f) == kHeaderSize) {
            size_t got;
            while ((got = dos::fileRead(block.data(), kRecordSize, kBlock, f)) > 0) {
                for (size_t r = 0; r < got; ++r) {
                    GameEntry g;
                    decodeEntry(block.data() + r * kRecordSize, g);
                    std::string name = gameName(g);
                    if (!viewTakes(g, rule, name)) continue;
                    int kinds = 0;
                    if (hiddenFromView(name.c_str(), hidden, category, &kinds)) {
                        // A game of several hidden kinds counts once under each: a value of 5 adds
                        // to left[0] and left[2]. With no hidden kind it was the category that
                        // left it out, and left[4] counts it.
                        int k = kinds & hidden;
                        for (int b = 0; b < 4; ++b)
                            left[b] += (k >> b) & 1;
                        left[4] += k == 0;
                        continue;
                    }
                    // The entry now matches the file. countedFlags remembers the class and list it
                    // is counted under, and writeBack compares against that to correct the counts.
                    g.dirty = 0;
                    g.countedFlags = g.flags;
                    // Entries of an earlier view are overwritten in place and the vector is never
                    // shrunk here, so it may be longer than the view: only the first
                    // catalogueCount entries are valid.
                    if (size_t(catalogueCount) < gameCatalogue.size())
                        gameCatalogue[size_t(catalogueCount)] = g;
                    else
                        gameCatalogue.push_back(g);
                    ++catalogueCount;
                }
                if (got < kBlock) break;
            }
        }
        dos::fileClose(f);
        if (hidden)
            logMessage(1,
                       "Left out of the view: %ld mahjong, hanafuda or gambling, %ld mechanical, "
                       "%ld without a coin slot, %ld mature",
                       left[0], left[1], left[2], left[3]);
        if (!category.empty())
            logMessage(1, "Category %s: %d games (%ld of other categories)", category.c_str(),
                       catalogueCount, left[4]);
    }
    // This is the number of games really shown, after filters, hidden kinds and category, and it
    // replaces whatever writeBack or moveGameToList had worked out for this list and mode.
    e.classCounts[list][mode] = catalogueCount;
}

// Saves the changed games among the first n and brings the class counts up to date. It must run
// before a reload, which overwrites the entries, and before the current list changes, because the
// counts are booked under that list.
void writeBack(int n) {
    if (n <= 0) return;
    EmulatorDef& e = currentEmulator();
    int list = usableLastcustom(currentSlot());
    // Opened for update, because records are changed in place and the rest of the file must stay.
    // When this fails the games keep their dirty mark.
    dos::File* f = dos::fileOpen(catalogueFileName().c_str(), "r+b");
    if (!f) {
        reportCannotWrite(catalogueFileName().c_str(), dos::lastErrorText());
        return;
    }
    logMessage(1, "write game list to file");
    bool failed = false;
    long length = dos::fileLength(f);
    int loaded = static_cast<int>(gameCatalogue.size());
    for (int i = 0; i < std::min(n, loaded); ++i) {
        GameEntry& g = gameCatalogue[i];
        if (!g.dirty) continue;
        g.dirty = 0;
        int now = classColumn(gameClass(g)), before = classColumn(g.countedFlags & 7);
        // a history view holds games of every list: each counts in its own
        int counted = historyViewShown() ? (g.countedFlags >> 4) & 7 : list;
        // Only a change of column moves a count. Column 0 is the total of a list, which a change
        // of class does not touch, so it is skipped on both sides.
        if (now != before) {
            if (now) e.classCounts[counted][now]++;
            if (before) e.classCounts[counted][before]--;
        }
        // From here the new flags are the counted ones, so a second write-back does not count the
        // same change twice.
        g.countedFlags = g.flags;
        if (!validPosition(g.position, length) || dos::fileSeek(f, g.position, SEEK_SET) != 0)
            continue;
        unsigned char rec[kRecordSize];
        encodeEntry(g, rec);
        if (dos::fileWrite(rec, 1, kRecordSize, f) != kRecordSize) failed = true;
    }
    // Kept before the file is closed, since closing may replace the last error with its own.
    std::string why = dos::lastErrorText();
    if (dos::fileClose(f) != 0 || failed)
        reportCannotWrite(catalogueFileName().c_str(), failed ? why : dos::lastErrorText());
}

void loadViewAgain() {
    settings.lastgame[currentSlot()] = -1;
    writeBack(catalogueCount);
    reloadView();
    clampView(listRows);
}

void nextCustomList() {
    chooseCustomList((usableLastcustom(currentSlot()) + 1) % kCustomLists);
}

void chooseCustomList(int list) {
    int slot = currentSlot();
    if (list < 0 || list >= kCustomLists) return;
    // another list, or the list shown without a history view or its category
    bool narrowed = slot == kMameSlot && settings.category[0] != 0;
    if (list == usableLastcustom(slot) && !historyViewShown() && !narrowed) return;
    settings.category[0] = 0;
    settings.lastgame[slot] = -1;
    // Before playview and lastcustom change, so that the counts go to the view the changes were
    // made in.
    writeBack(catalogueCount);
    settings.playview = 0;
    settings.lastcustom[slot] = list;
    reloadView();
}

void nextDisplayMode() {
    int slot = currentSlot();
    settings.lastgame[slot] = -1;
    writeBack(catalogueCount);
    // Runs through the modes 0 to 3 and from 3 back to 0.
    settings.disprot[slot] = (usableDisprot(slot) + 1) % 4;
    reloadView();
}

void displayModeForOrientation(int orientation) {
    int slot = currentSlot();
    settings.lastgame[slot] = -1;
    writeBack(catalogueCount);
    // Orientation 0 picks mode 1, which holds class 0; any other value picks mode 2, the classes 1
    // to 3.
    settings.disprot[slot] = orientation == 0 ? 1 : 2;
    reloadView();
    clampView(listRows);
}

void cycleGameClass() {
    if (catalogueCount <= 0) return;
    listCursor = std::clamp(listCursor, 0, catalogueCount - 1);
    GameEntry& g = gameCatalogue[listCursor];
    // Goes 0, 1, 2, 3, 4 and back to 0. The game is only marked here: it stays in the view and the
    // file is unchanged until the next writeBack and load.
    setGameClass(g, gameClass(g) >= 4 ? 0 : gameClass(g) + 1);
    g.dirty = 1;
}

void moveGameToList(int b) {
    EmulatorDef& e = currentEmulator();
    int slot = currentSlot();
    int c = usableLastcustom(slot);
    if (catalogueCount <= 0) return;
    listCursor = std::clamp(listCursor, 0, catalogueCount - 1);
    GameEntry& g = gameCatalogue[listCursor];
    if (historyViewShown()) c = gameList(g); // the game leaves its own list
    if (b < 0 || b >= kCustomLists || b == c) return;
    setGameList(g, b);
    g.dirty = 1;
    // Books a pending change of class under the old list first, so the lines below can move the
    // game with its present class. For column 2 from list 0 to list 1, columns 0 and 2 lose one in
    // list 0 and gain one in list 1.
    writeBack(catalogueCount);
    int col = classColumn(gameClass(g));
    e.classCounts[c][0]--;
    if (col) e.classCounts[c][col]--;
    e.classCounts[b][0]++;
    if (col) e.classCounts[b][col]++;
    // g refers into gameCatalogue and may name another game after this, so it must not be used
    // below.
    loadView(usableDisprot(slot));
    clampView(listRows);
    settings.lastgame[slot] = -1;
}

void clampView(int rows) {
    int n = catalogueCount;
    int32_t& offset = settings.offset[currentSlot()];
    // a scroll offset or cursor from the file may be anything: in range
    // first, so the walk below is short and nothing overflows
    offset = std::clamp(offset, 0, std::max(n - rows, 0));
    listCursor = std::clamp(listCursor, 0, std::max(n - 1, 0));
    // Scrolls down just far enough to show the cursor: with 100 games, 20 rows, offset 0 and
    // cursor 50 the offset stops at 31, with the cursor on the last row.
    while (listCursor - offset >= rows && offset < n - rows)
        ++offset;
    if (listCursor < offset && offset > 0) offset = std::max(listCursor, 0);
    listCursor = std::clamp(listCursor, 0, std::max(n - 1, 0));
    if (offset < 0) offset = 0;
    // No blank rows below the last game when the list is long enough to fill the window; a shorter
    // list starts at 0.
    if (offset + rows >= n) offset = std::max(n - rows, 0);
}

void seedRandom(uint32_t seed) {
    randomState = seed;
}

uint32_t nextRandom() {
    // Unsigned arithmetic wraps at 2^32, which is the generator's modulus. The same seed therefore
    // gives the same sequence.
    randomState = randomState * 1664525u + 1013904223u;
    return randomState >> 8; // the low bits of a power-of-two generator repeat quickly
}

void prepareRandomOrder(int n) {
    randomOrder.assign(std::max(n, 0), -1);
    if (n <= 0) return;
    if (returnStart) {
        if (readRandomFile(n)) {
            // An index equal to n is kept: it means the order has been used up, and nextRandomGame
            // starts again at 0.
            if (settings.randomidx < 0 || settings.randomidx > n) settings.randomidx = 0;
            return;
        }
        dos::fileDelete(randomFileName().c_str());
    }
    settings.randomidx = 0;
    LogBlock block;
    std::vector<bool> taken(n, false);
    int lowestFree = 0;
    for (int i = 0; i < n; ++i) {
        int pick = -1;
        // Free numbers get rare towards the end, so the draws are limited to 61 and the lowest
        // free number is taken after that. With n = 3 and 0 and 1 taken, that is 2.
        for (int d = 0; d < 61 && pick < 0; ++d) {
            int r = static_cast<int>(nextRandom() % static_cast<uint32_t>(n));
            if (!taken[r]) pick = r;
        }
        if (pick >= 0) {
            logMessage(2, "Random game %d = %d", i, pick);
        } else {
            // Cannot run past the end, since only i of the n numbers are taken at this point.
            // Numbers are never freed, so lowestFree need not go back and all these steps together
            // stay within n.
            while (taken[lowestFree])
                ++lowestFree;
            pick = lowestFree;
            logMessage(2, "Random Game %d = %d (forced)", i, pick);
        }
        taken[pick] = true;
        randomOrder[i] = pick;
    }
    writeRandomFile();
}

int nextRandomGame() {
    int n = static_cast<int>(randomOrder.size());
    if (catalogueCount <= 0 || n == 0) return -1;
    // The order may be longer than the view, so numbers beyond it are skipped: with the order 4,
    // 0, 2 and three games, the first call returns 0. The limit ends the search when no number
    // fits, and -1 is returned.
    for (int tries = 0; tries <= n; ++tries) {
        if (settings.randomidx >= n || settings.randomidx < 0) settings.randomidx = 0;
        int v = randomOrder[settings.randomidx++];
        if (v >= 0 && v < catalogueCount) return v;
    }
    return -1;
}
