/*
 * Turns the category section of a catver.ini and the kinds seen in MAME's listing into the
 * category list file, then answers lookups from that file once it is loaded. While lists are
 * generated, the writer gathers games one by one, and its write step joins them by upper-case name
 * with the first catver.ini that reads. Later, loading fills the shared list text and the sorted
 * category names, and the lookups read the fields of a record in place. The view filter combines
 * the hidden kind bits from the settings with the chosen category, so the list must be loaded
 * before it is asked.
 */
#include "frontend/catalogue/categories.h"
#include "common/text.h"

#include "frontend/emulators/emulators.h"
#include "frontend/settings/log.h"
#include "frontend/settings/settings.h"
#include "frontend/state/state.h"
#include "platform/dos/dos.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <unordered_map>
#include <unordered_set>

using namespace txt;

TextList categoryList;
std::vector<std::string> categoryNames;

namespace {

constexpr size_t kGameNameMax = 40; // longer is no set name of MAME's
constexpr std::string_view kMature = "* Mature *";

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    // Lines are split at "\n" alone, so the "\r" of a "\r\n" ending is still here and goes with
    // the trailing blanks.
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

bool endsWithNoCase(std::string_view s, std::string_view tail) {
    return s.size() >= tail.size() && equalNoCase(s.substr(s.size() - tail.size()), tail);
}

} // namespace

std::vector<CatverEntry> parseCatver(std::string_view text) {
    std::vector<CatverEntry> out;
    // Maps a name to its place in the result, so a repeated name overwrites its first entry and
    // the file order stays.
    std::unordered_map<std::string, size_t> at;
    bool inCategory = false;
    size_t i = 0;
    while (i < text.size()) {
        size_t end = text.find('\n', i);
        // A last line without "\n" ends at the end of the text; i then passes the size and the
        // loop stops.
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = trimmed(text.substr(i, end - i));
        i = end + 1;
        if (line.empty() || line[0] == ';') continue;
        if (line[0] == '[') {
            // Any other header, or one without "]", switches the section off until the next
            // matching one.
            size_t close = line.find(']');
            inCategory = close != std::string_view::npos &&
                         equalNoCase(trimmed(line.substr(1, close - 1)), "Category");
            continue;
        }
        size_t eq = line.find('=');
        if (!inCategory || eq == std::string_view::npos) continue;
        std::string_view name = trimmed(line.substr(0, eq));
        std::string_view value = trimmed(line.substr(eq + 1));
        CatverEntry e;
        // "Slot / Reel * Mature *" becomes "Slot / Reel" with the flag set. The mark has to go
        // before the emptiness test below, which then skips a line holding nothing else.
        if (endsWithNoCase(value, kMature)) {
            e.mature = true;
            value = trimmed(value.substr(0, value.size() - kMature.size()));
        }
        if (name.empty() || name.size() > kGameNameMax || value.empty()) continue;
        e.name = upper(std::string(name));
        e.category = std::string(value.substr(0, kCategoryNameMax));
        // The key is copied from e.name before e is moved away. A rejected line never gets here,
        // so it leaves an earlier entry of that name as it was.
        auto [it, fresh] = at.emplace(e.name, out.size());
        if (fresh)
            out.push_back(std::move(e));
        else
            out[it->second] = std::move(e); // the later line counts
    }
    return out;
}

bool readCatver(const char* dosPath, std::vector<CatverEntry>& entries) {
    entries.clear();
    // a FIFO or a device would hold the list generation: plain files only,
    // known as such on the open file
    std::string bytes;
    if (!readOutsideFile(dosPath, bytes, kCatverMaxBytes)) return false;
    entries = parseCatver(bytes);
    return true;
}

// Upper case here matches the names parseCatver makes; write() joins the two by exact comparison.
void CategoryListWriter::game(const GameInfo& g) {
    games.push_back({upper(g.name), g.kinds});
}

std::vector<std::string> catverPlaces(const std::string& iniDirs) {
    std::vector<std::string> places{std::string(startDirectory) + kCatverFile};
    const EmulatorDef& m = emulators[kMameSlot];
    size_t i = 0;
    while (i < iniDirs.size()) {
        size_t j = iniDirs.find(';', i);
        if (j == std::string::npos) j = iniDirs.size();
        std::string dir = iniDirs.substr(i, j - i);
        i = j + 1;
        if (dir.empty()) continue;
        // "\cfg" and "C:cfg" both count as placed. With the path "C:\MAME\", "ini" gives
        // "C:\MAME\ini\catver.ini"; the path is joined as it is, so it must bring its own
        // backslash.
        bool placed = dir[0] == '\\' || (dir.size() > 1 && dir[1] == ':');
        // MAME's relative directories are relative to its own
        if (!placed) dir = std::string(m.path) + dir;
        if (dir.back() != '\\') dir += '\\';
        places.push_back(dir + kCatverFile);
    }
    return places;
}

int CategoryListWriter::write(const std::string& stamp,
                              const std::vector<std::string>& catverPaths) {
    std::vector<CatverEntry> catver;
    std::string from;
    // The order of the places is their priority. A failed read leaves catver empty, so when none
    // reads the list still gets the kinds of the listing.
    for (const std::string& p : catverPaths)
        if (readCatver(p.c_str(), catver)) {
            from = p;
            break;
        }
    // The pointers lead into catver, which must not change while this map is in use.
    std::unordered_map<std::string, const CatverEntry*> byName;
    for (const CatverEntry& e : catver)
        byName.emplace(e.name, &e);
    std::string bytes = stamp;
    long counts[4] = {}, named = 0;
    for (const Game& g : games) {
        auto it = byName.find(g.name);
        const CatverEntry* e = it == byName.end() ? nullptr : it->second;
        int kinds = g.kinds | (e && e->mature ? kKindMature : 0);
        // A game left out here reads back the same as one with no category and no kinds, so the
        // file stays smaller.
        if (!e && kinds == 0) continue;
        for (int b = 0; b < 4; ++b)
            if (kinds & (1 << b)) ++counts[b];
        named += e ? 1 : 0;
        bytes += '^';
        appendRecordField(bytes, g.name);
        bytes += '{';
        if (e) appendRecordField(bytes, e->category);
        bytes += "{@";
        // Kinds 2 and 8 give 0x20 | 10 = 0x2A, "*". The four kind bits stay within 0x20 to 0x2F,
        // clear of the separators "^" and "{".
        bytes += static_cast<char>(0x20 | kinds);
    }
    std::string file = std::string(startDirectory) + kCategoryList;
    forgetListIndex(kCategoryList);
    if (dos::writeWholeFile(file.c_str(), bytes, false) != 0) {
        logCannotWrite(file.c_str(), dos::lastErrorText());
        return 0;
    }
    if (from.empty())
        logMessage(1, "No %s: the games have no categories", kCatverFile);
    else
        logMessage(1, "Categories of %ld games from %s (%zu names in it)", named, from.c_str(),
                   catver.size());
    logMessage(1,
               "Not arcade games (left out with arcadeonly): %ld mahjong, hanafuda or gambling, "
               "%ld mechanical, %ld without a coin slot; mature (hidemature): %ld",
               counts[0], counts[1], counts[2], counts[3]);
    return 1;
}

namespace {

// Field k of a record in place: up to the next "{", "^" or the end.
std::string_view fieldView(const char* record, int k) {
    // Skips the leading "^". In "^PACMAN{Maze{@!" field 0 is PACMAN, field 1 Maze and field 2
    // "@!".
    const char* p = record + 1;
    for (int i = 0; i < k; ++i) {
        p = std::strpbrk(p, "{^");
        // A record with too few fields gives an empty view instead of running on into the next
        // record.
        if (!p || *p == '^') return {};
        ++p;
    }
    return std::string_view(p, std::strcspn(p, "{^"));
}

} // namespace

void clearCategoryList() {
    categoryList.clear();
    categoryNames.clear();
}

int loadCategoryList() {
    clearCategoryList();
    int r = loadInformationList(categoryList, kCategoryList);
    if (r <= 0) {
        categoryList.clear();
        return r;
    }
    // a few hundred categories among tens of thousands of games: each once,
    // then sorted
    std::unordered_set<std::string_view> seen;
    for (const TextList::Key& k : categoryList.index) {
        std::string_view c = fieldView(categoryList.text.c_str() + k.at, 1);
        if (!c.empty() && seen.insert(c).second) categoryNames.emplace_back(c);
    }
    // categoryIndex searches by halves and relies on this same byte order.
    std::sort(categoryNames.begin(), categoryNames.end());
    return 1;
}

namespace {

int kindsOf(const char* record) {
    std::string_view f = fieldView(record, 2);
    // The mask drops the 0x20 again: "*" is 0x2A and gives 10, mechanical and mature. A missing or
    // malformed field counts as no kinds.
    return f.size() >= 2 && f[0] == '@' ? (static_cast<unsigned char>(f[1]) & 0x1F) : 0;
}

// The catalogue's names are upper case already; others are made so.
const char* recordOf(const char* name) {
    for (const char* c = name; *c; ++c)
        if (std::islower(static_cast<unsigned char>(*c))) return categoryList.find(upper(name));
    return categoryList.find(name);
}

} // namespace

std::string gameCategory(const char* name) {
    return std::string(gameCategoryView(name));
}

std::string_view gameCategoryView(const char* name) {
    const char* rec = recordOf(name);
    return rec ? fieldView(rec, 1) : std::string_view();
}

int categoryIndex(std::string_view category) {
    auto it = std::lower_bound(categoryNames.begin(), categoryNames.end(), category,
                               [](const std::string& a, std::string_view b) { return a < b; });
    // lower_bound gives the first name not below the category, so equality must still be checked.
    // An empty category gives -1, as loading never adds one.
    return it != categoryNames.end() && *it == category ? int(it - categoryNames.begin()) : -1;
}

int gameKinds(const char* name) {
    const char* rec = recordOf(name);
    return rec ? kindsOf(rec) : 0;
}

int hiddenKinds() {
    if (currentSlot() != kMameSlot) return 0;
    int k = 0;
    if (isYes(settings.arcadeonly)) k |= kKindsNotArcade;
    if (isYes(settings.hidemature)) k |= kKindMature;
    return k;
}

bool hiddenFromView(const char* name, int hidden, const std::string& category, int* kinds) {
    if (kinds) *kinds = 0;
    // With nothing to hide and no category chosen the list is not searched, and kinds stays 0
    // whatever the game has.
    if (hidden == 0 && category.empty()) return false;
    const char* rec = recordOf(name);
    // Without a record there are no kinds to hide, but the game cannot belong to a chosen category
    // either.
    if (!rec) return !category.empty();
    int k = kindsOf(rec);
    if (kinds) *kinds = k;
    // One shared bit is enough: kinds 10 against hidden 7 leaves 2, so the game is hidden even if
    // its category is the chosen one.
    if (k & hidden) return true;
    return !category.empty() && fieldView(rec, 1) != category;
}
