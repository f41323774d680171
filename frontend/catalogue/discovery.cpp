#include "frontend/catalogue/discovery.h"
#include "common/text.h"

#include "frontend/emulators/emulators.h"
#include "frontend/settings/log.h"
#include "frontend/settings/settings.h"
#include "platform/dos/dos.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <unordered_set>
#include <vector>
#include <zlib.h>

using namespace txt;

namespace {

std::string withoutLastExtension(const std::string& name) {
    size_t dot = name.rfind('.');
    return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

// The extension as an alias has it; a plain one of a set's archive needs
// no alias rules.
std::string aliasExtensionOf(const std::string& name) {
    size_t dot = name.rfind('.');
    if (dot != std::string::npos && dot > 0 && name.size() - dot - 1 <= 3) {
        std::string ext = name.substr(dot + 1);
        bool plain = std::all_of(ext.begin(), ext.end(), [](char c) {
            return std::isalnum(static_cast<unsigned char>(c));
        });
        if (plain && isSetName(name.substr(0, dot))) return upper(ext);
    }
    return dos::aliasExtension(name);
}

// Most of today's MAME sets have names of 9 to 16 characters, which an 8.3
// alias can never match: a stem that can be a set name is used whole, as
// the emulator is given it. Only other names are known by their alias.
std::string foundName(dos::FindData& fd) {
    std::string stem = withoutLastExtension(fd.longName);
    if (isSetName(stem)) return upper(stem);
    std::string alias = dos::findShortName(fd);
    return upper(alias.substr(0, alias.find('.')));
}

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

std::string directoryOf(const std::string& pattern) {
    size_t cut = pattern.find_last_of("\\/:");
    return cut == std::string::npos ? std::string() : pattern.substr(0, cut + 1);
}

} // namespace

bool isSetName(const std::string& stem) {
    if (stem.empty() || stem.size() > 62) return false;
    for (char c : stem)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') return false;
    return true;
}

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

namespace {

// One search into the list; present holds the names the list has.
int searchInto(std::vector<FoundFile>& list, std::unordered_set<std::string>& present,
               const char* pattern, unsigned attrib, uint8_t kind, size_t max) {
    if (list.size() >= max) return 0;
    logMessage(1, "Searching for files, pat. :%s", pattern);
    size_t before = list.size();
    std::string dir = directoryOf(pattern);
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
        copyText(e.name, 63, foundName(fd));
        copyText(e.extension, sizeof e.extension, aliasExtensionOf(fd.longName));
        copyText(e.description, sizeof e.description, withoutLastExtension(fd.longName));
        e.kind = kind;
        if (std::strcmp(e.name, "NEOGEO") == 0) continue; // the NeoGeo BIOS set is no game
        if (!present.insert(e.name).second) continue;     // the first of a name wins
        list.push_back(e);
        if (list.size() >= max) break;
    }
    dos::findClose(fd);
    logMessage(1, "Found %d new files with pat. :%s", static_cast<int>(list.size() - before),
               pattern);
    return 1;
}

} // namespace

int findFiles(std::vector<FoundFile>& list, const char* pattern, unsigned attrib, uint8_t kind,
              size_t max) {
    std::unordered_set<std::string> present;
    present.reserve(list.size());
    for (const FoundFile& f : list)
        present.insert(upper(f.name));
    return searchInto(list, present, pattern, attrib, kind, max);
}

int findFiles(FoundFile* list, int& count, const char* pattern, unsigned attrib, uint8_t kind,
              int max) {
    if (count >= max) return 0;
    std::vector<FoundFile> found(list, list + count);
    int r = findFiles(found, pattern, attrib, kind, static_cast<size_t>(max));
    std::copy(found.begin() + count, found.end(), list + count);
    count = static_cast<int>(found.size());
    return r;
}

int buildFoundList(std::vector<FoundFile>& list) {
    const EmulatorDef& e = currentEmulator();
    list.clear();
    // the names found, for all searches at once
    std::unordered_set<std::string> present;
    auto findFiles = [&](std::vector<FoundFile>& l, const char* pattern, unsigned attrib,
                         uint8_t kind) {
        return searchInto(l, present, pattern, attrib, kind, SIZE_MAX);
    };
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
    // names are unique in the list: the order is the same on every machine
    std::sort(list.begin(), list.end(), [](const FoundFile& a, const FoundFile& b) {
        return std::strcmp(a.name, b.name) < 0;
    });
}
