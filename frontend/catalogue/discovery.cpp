#include "frontend/catalogue/discovery.h"
#include "common/text.h"

#include "frontend/emulators/emulators.h"
#include "platform/dos/dos.h"

#include <algorithm>
#include <cstring>
#include <vector>

using namespace txt;

namespace {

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

int buildFoundList(std::vector<FoundFile>& list) {
    const EmulatorDef& e = currentEmulator();
    list.clear();
    // the names found, for all searches at once
    FoundNames present;
    auto findFiles = [&](std::vector<FoundFile>& l, const char* pattern, unsigned attrib,
                         uint8_t kind) { return ::findFiles(l, present, pattern, attrib, kind); };
    if (e.singlegame[0]) {
        list.push_back(FoundFile{});
        return 1;
    }
    if (e.filepattern[0])
        for (const std::string& p : splitList(e.filepattern))
            if (!p.empty())
                findFiles(list, (std::string(e.path) + p).c_str(), dos::AttrArchive, kFoundPattern);
    if (e.directories == 1)
        findFiles(list, (std::string(e.path) + "*.").c_str(), dos::AttrDirectory, kFoundDirectory);
    if (e.zipfiles == 1) {
        std::string zipDir = e.zippath[0] ? normalisedDirectory(e.zippath) : "";
        findFiles(list, (zipDir + "*.zip").c_str(), dos::AttrArchive, kFoundZip);
    }
    if (e.rompathid[0]) {
        std::string ids = e.rompathid;
        if (ids.back() == ';') ids.pop_back();
        for (const std::string& d : splitList(ids)) {
            std::string dir = normalisedDirectory(d);
            if (e.directories == 1)
                findFiles(list, (dir + "*.").c_str(), dos::AttrDirectory, kFoundDirectory);
            if (e.zipfiles == 1)
                findFiles(list, (dir + "*.zip").c_str(), dos::AttrArchive, kFoundZip);
        }
    }
    return static_cast<int>(list.size());
}

void sortFoundList(std::vector<FoundFile>& list) {
    // names are unique in the list: the order is the same on every machine;
    // the files of one directory come in it already
    auto less = [](const FoundFile& a, const FoundFile& b) {
        return std::strcmp(a.name, b.name) < 0;
    };
    if (!std::is_sorted(list.begin(), list.end(), less)) std::sort(list.begin(), list.end(), less);
}
