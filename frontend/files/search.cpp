#include "frontend/files/search.h"
#include "common/text.h"

#include "frontend/settings/log.h"
#include "frontend/settings/settings.h"
#include "platform/dos/dos.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <unordered_set>
#include <zlib.h>

using namespace txt;

namespace {

std::string withoutLastExtension(const std::string& name) {
    size_t dot = name.rfind('.');
    return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

// Most of today's MAME sets have names of 9 to 11 characters, which an 8.3
// alias can never match: a stem that can be a set name is used as it is.
std::string foundName(const dos::FindData& fd) {
    std::string stem = withoutLastExtension(fd.longName);
    bool setName = !stem.empty() && stem.size() <= 11;
    for (char c : stem)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') setName = false;
    if (setName) return upper(stem);
    return upper(fd.shortName.substr(0, fd.shortName.find('.')));
}

std::string directoryOf(const std::string& pattern) {
    size_t cut = pattern.find_last_of("\\/:");
    return cut == std::string::npos ? std::string() : pattern.substr(0, cut + 1);
}

// A host path without its trailing '/', "" when the DOS path leads nowhere.
std::string hostForm(const std::string& dosPath) {
    std::string host;
    if (dos::hostPath(dosPath.c_str(), host) != 0) return "";
    while (host.size() > 1 && host.back() == '/')
        host.pop_back();
    return host;
}

} // namespace

int fileCrc32(const char* name, uint32_t& crc, uint32_t& length) {
    dos::File* f = dos::fileOpen(name, "rb");
    if (!f) return -1;
    uLong c = crc32(0L, Z_NULL, 0);
    uint64_t total = 0;
    unsigned char buf[65536];
    size_t n;
    while ((n = dos::fileRead(buf, 1, sizeof buf, f)) > 0) {
        c = crc32(c, buf, static_cast<uInt>(n));
        total += n;
    }
    dos::fileClose(f);
    crc = static_cast<uint32_t>(c);
    length = static_cast<uint32_t>(total);
    return 0;
}

int findFiles(FoundFile* list, int& count, const char* pattern, unsigned attrib, uint8_t kind,
              int max, const std::vector<std::string>* notGames) {
    if (count >= max) return 0;
    logMessage(1, "Searching for files, pat. :%s", pattern);
    int before = count;
    std::string dir = directoryOf(pattern);
    // host paths are looked up only for the names the passed-over files
    // end in: a search of thousands of archives stays a search of names
    std::vector<std::string> passedOver, lastNames;
    if (notGames)
        for (const std::string& p : *notGames)
            if (std::string h = hostForm(p); !h.empty()) {
                passedOver.push_back(h);
                lastNames.push_back(upper(h.substr(h.find_last_of('/') + 1)));
            }
    auto passOver = [&](const std::string& name) {
        if (std::find(lastNames.begin(), lastNames.end(), upper(name)) == lastNames.end())
            return false;
        std::string h = hostForm(dir + name);
        return !h.empty() && std::find(passedOver.begin(), passedOver.end(), h) != passedOver.end();
    };
    std::unordered_set<std::string> present;
    for (int i = 0; i < count; ++i)
        present.insert(upper(list[i].name));
    dos::FindData fd;
    // names and kinds are all a found entry keeps
    for (int r = dos::findFirst(pattern, attrib | dos::FindNamesOnly, fd); r == 0;
         r = dos::findNext(fd)) {
        if (fd.longName.empty() || fd.longName[0] == '.') continue;
        if (isYes(settings.CRCSearch) && kind != kFoundDirectory) {
            uint32_t crc = 0, length = 0;
            std::string file = dir + fd.longName;
            if (fileCrc32(file.c_str(), crc, length) == 0)
                logMessage(1, "len of %s = %d, CRC32=0x%x", file.c_str(), static_cast<int>(length),
                           crc);
        }
        FoundFile e;
        std::memset(&e, 0, sizeof e);
        copyText(e.name, 63, foundName(fd));
        size_t dot = fd.shortName.find('.');
        copyText(e.extension, sizeof e.extension,
                 dot == std::string::npos ? "" : fd.shortName.substr(dot + 1));
        copyText(e.description, sizeof e.description, withoutLastExtension(fd.longName));
        e.kind = kind;
        if (std::strcmp(e.name, "NEOGEO") == 0) continue; // the NeoGeo BIOS set is no game
        if (e.name[0] == '-') {
            // the emulator would take the name for an option ("-cc" writes its ini file)
            static std::unordered_set<std::string> told; // once a run, not at every rebuild
            if (told.insert(fd.longName).second)
                logMessage(0,
                           "Not listed: %s: a game name beginning with - is an option to the "
                           "emulator",
                           fd.longName.c_str());
            continue;
        }
        if (passOver(fd.longName)) continue;
        if (!present.insert(upper(e.name)).second) continue; // the first of a name wins
        list[count++] = e;
        if (count >= max) break;
    }
    dos::findClose(fd);
    logMessage(1, "Found %d new files with pat. :%s", count - before, pattern);
    return 1;
}
