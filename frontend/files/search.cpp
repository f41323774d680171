#include "frontend/files/search.h"
#include "common/text.h"

#include "frontend/settings/log.h"
#include "frontend/settings/settings.h"
#include "platform/dos/dos.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstring>
#include <unordered_set>
#include <zlib.h>

using namespace txt;

namespace {

void copyUpper(char* out, size_t room, std::string_view text) {
    size_t n = std::min(text.size(), room - 1);
    for (size_t i = 0; i < n; ++i)
        out[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[i])));
    out[n] = 0;
}

// Name, extension and description of what a search found. Most of today's
// MAME sets have names of 9 to 16 characters, which an 8.3 alias can never
// match: a stem that can be a set name is used whole, as the emulator is
// given it, and its plain extension as it stands. Only other names are
// known by their alias and take its extension.
void nameFound(dos::FindData& fd, FoundFile& e) {
    const std::string& name = fd.longName;
    size_t dot = name.rfind('.');
    std::string_view stem(name.data(), dot == std::string::npos || dot == 0 ? name.size() : dot);
    std::string_view ext = stem.size() < name.size() ? std::string_view(name).substr(dot + 1) : "";
    bool setName = isSetName(stem);
    if (setName) {
        copyUpper(e.name, 63, stem);
    } else {
        std::string alias = dos::findShortName(fd);
        copyUpper(e.name, 63, std::string_view(alias).substr(0, alias.find('.')));
    }
    bool plainExt = ext.size() <= 3 && std::all_of(ext.begin(), ext.end(), [](char c) {
                        return std::isalnum(static_cast<unsigned char>(c));
                    });
    if (setName && plainExt)
        copyUpper(e.extension, sizeof e.extension, ext);
    else
        copyText(e.extension, sizeof e.extension, dos::aliasExtension(name));
    size_t d = std::min(stem.size(), sizeof e.description - 1);
    std::memcpy(e.description, stem.data(), d);
    e.description[d] = 0;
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

bool FoundNames::add(const std::vector<FoundFile>& list, const char* name, size_t at) {
    uint64_t h = std::hash<std::string_view>{}(name);
    auto [from, to] = byHash_.equal_range(h);
    for (auto it = from; it != to; ++it)
        if (std::strcmp(list[it->second].name, name) == 0) return false;
    byHash_.emplace(h, static_cast<uint32_t>(at));
    return true;
}

bool isSetName(std::string_view stem) {
    if (stem.empty() || stem.size() > 62) return false;
    for (char c : stem)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') return false;
    return true;
}

int fileCrc32(const char* name, uint32_t& crc, uint32_t& length) {
    dos::File* f = openOutsideFile(name, "rb", LONG_MAX);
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

int findFiles(std::vector<FoundFile>& list, FoundNames& present, const char* pattern,
              unsigned attrib, uint8_t kind, size_t max, const std::vector<std::string>* notGames) {
    if (list.size() >= max) return 0;
    logMessage(1, "Searching for files, pat. :%s", pattern);
    size_t before = list.size();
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
        if (std::none_of(lastNames.begin(), lastNames.end(),
                         [&](const std::string& l) { return equalNoCase(l, name); }))
            return false;
        std::string h = hostForm(dir + name);
        return !h.empty() && std::find(passedOver.begin(), passedOver.end(), h) != passedOver.end();
    };
    dos::FindData fd;
    // names and kinds are all a found entry keeps; an alias is made only
    // for a name that needs one
    int r = dos::findFirst(pattern, attrib | dos::FindNamesOnly | dos::FindNoAliases, fd);
    if (r == 0) list.reserve(list.size() + fd.entries->size());
    for (; r == 0; r = dos::findNext(fd)) {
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
        nameFound(fd, e);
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
        if (!lastNames.empty() && passOver(fd.longName)) continue;
        if (!present.add(list, e.name, list.size())) continue; // the first of a name wins
        list.push_back(e);
        if (list.size() >= max) break;
    }
    dos::findClose(fd);
    logMessage(1, "Found %d new files with pat. :%s", static_cast<int>(list.size() - before),
               pattern);
    return 1;
}

int findFiles(std::vector<FoundFile>& list, const char* pattern, unsigned attrib, uint8_t kind,
              size_t max) {
    FoundNames present;
    for (size_t i = 0; i < list.size(); ++i)
        present.add(list, list[i].name, i);
    return findFiles(list, present, pattern, attrib, kind, max);
}

int findFiles(FoundFile* list, int& count, const char* pattern, unsigned attrib, uint8_t kind,
              int max, const std::vector<std::string>* notGames) {
    if (count >= max) return 0;
    std::vector<FoundFile> found(list, list + count);
    FoundNames present;
    for (size_t i = 0; i < found.size(); ++i)
        present.add(found, found[i].name, i);
    int r = findFiles(found, present, pattern, attrib, kind, static_cast<size_t>(max), notGames);
    std::copy(found.begin() + count, found.end(), list + count);
    count = static_cast<int>(found.size());
    return r;
}
