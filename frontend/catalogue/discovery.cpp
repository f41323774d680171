/*
 * Turns the settings of the current emulator into an ordered set of disk searches and collects
 * what they find. foundListSearches only builds the patterns, buildFoundList runs them in that
 * order into one list with one shared set of names, and sortFoundList is a separate step for the
 * caller, since buildFoundList itself does not sort.
 */
#include "frontend/catalogue/discovery.h"
#include "common/text.h"

#include "frontend/emulators/emulators.h"
#include "platform/dos/dos.h"

#include <algorithm>
#include <cstring>
#include <vector>

using namespace txt;

namespace {

// Empty pieces are kept: "a;b;" gives "a", "b" and "", and an empty string gives one empty piece.
// The callers decide what an empty piece means.
std::vector<std::string> splitList(const std::string& s) {
    std::vector<std::string> out;
    size_t i = 0;
    while (i <= s.size()) {
        size_t j = s.find(';', i);
        if (j == std::string::npos) j = s.size();
        out.push_back(trim(s.substr(i, j - i)));
        i = j + 1;
    }
    return out;
}

} // namespace

std::vector<FoundSearch> foundListSearches() {
    const EmulatorDef& e = currentEmulator();
    std::vector<FoundSearch> out;
    if (e.singlegame[0]) return out;
    if (e.filepattern[0])
        for (const std::string& p : splitList(e.filepattern))
            if (!p.empty())
                out.push_back({std::string(e.path) + p, dos::AttrArchive, kFoundPattern});
    if (e.directories == 1)
        out.push_back({std::string(e.path) + "*.", dos::AttrDirectory, kFoundDirectory});
    if (e.zipfiles == 1) {
        std::string zipDir = e.zippath[0] ? normalisedDirectory(e.zippath) : "";
        out.push_back({zipDir + "*.zip", dos::AttrArchive, kFoundZip});
    }
    if (e.rompathid[0]) {
        std::string ids = e.rompathid;
        // An empty entry is not skipped here as it is for the patterns, so without this "roms;"
        // would add searches for a second, empty directory name.
        if (ids.back() == ';') ids.pop_back();
        for (const std::string& d : splitList(ids)) {
            std::string dir = normalisedDirectory(d);
            if (e.directories == 1)
                out.push_back({dir + "*.", dos::AttrDirectory, kFoundDirectory});
            if (e.zipfiles == 1) out.push_back({dir + "*.zip", dos::AttrArchive, kFoundZip});
        }
    }
    return out;
}

int buildFoundList(std::vector<FoundFile>& list) {
    list.clear();
    if (currentEmulator().singlegame[0]) {
        // One blank entry stands for the game, so the count is 1 without a search.
        list.push_back(FoundFile{});
        return 1;
    }
    // the names found, for all searches at once
    FoundNames present;
    // a program without an extension (Debian's mame) is found by "*."
    const EmulatorDef& e = currentEmulator();
    const std::vector<std::string> own = {e.path, std::string(e.path) + e.exe};
    for (const FoundSearch& s : foundListSearches())
        findFiles(list, present, s.pattern.c_str(), s.attrib, s.kind, SIZE_MAX, &own);
    return static_cast<int>(list.size());
}

void sortFoundList(std::vector<FoundFile>& list) {
    // names are unique in the list: the order is the same on every machine;
    // the files of one directory come in it already
    auto less = [](const FoundFile& a, const FoundFile& b) {
        return std::strcmp(a.name, b.name) < 0;
    };
    // The check is a single pass and spares a list already in order the sort.
    if (!std::is_sorted(list.begin(), list.end(), less)) std::sort(list.begin(), list.end(), less);
}
