#include "frontend/catalogue/discovery.h"
#include "common/text.h"

#include "frontend/emulators/emulators.h"
#include "platform/dos/dos.h"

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

int buildFoundList(FoundFile* list, int max) {
    const EmulatorDef& e = currentEmulator();
    int count = 0;
    if (e.singlegame[0]) {
        std::memset(&list[0], 0, sizeof list[0]);
        return 1;
    }
    // a program without an extension (Debian's mame) is found by "*."
    const std::vector<std::string> own = {e.path, std::string(e.path) + e.exe};
    auto findFiles = [&own](FoundFile* l, int& n, const char* pattern, unsigned attrib,
                            uint8_t kind,
                            int m) { return ::findFiles(l, n, pattern, attrib, kind, m, &own); };
    if (e.filepattern[0])
        for (const std::string& p : splitList(e.filepattern))
            if (!p.empty())
                findFiles(list, count, (std::string(e.path) + p).c_str(), dos::AttrArchive,
                          kFoundPattern, max);
    if (e.directories == 1)
        findFiles(list, count, (std::string(e.path) + "*.").c_str(), dos::AttrDirectory,
                  kFoundDirectory, max);
    if (e.zipfiles == 1) {
        std::string zipDir = e.zippath[0] ? normalisedDirectory(e.zippath) : "";
        findFiles(list, count, (zipDir + "*.zip").c_str(), dos::AttrArchive, kFoundZip, max);
    }
    if (e.rompathid[0]) {
        std::string ids = e.rompathid;
        if (ids.back() == ';') ids.pop_back();
        for (const std::string& d : splitList(ids)) {
            std::string dir = normalisedDirectory(d);
            if (e.directories == 1)
                findFiles(list, count, (dir + "*.").c_str(), dos::AttrDirectory, kFoundDirectory,
                          max);
            if (e.zipfiles == 1)
                findFiles(list, count, (dir + "*.zip").c_str(), dos::AttrArchive, kFoundZip, max);
        }
    }
    return count;
}
