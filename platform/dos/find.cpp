// Find first / find next over a host directory.
#include "platform/dos/dos.h"
#include "platform/dos/internal.h"

#include <cctype>
#include <ctime>
#include <dirent.h>
#include <string_view>
#include <sys/stat.h>
#include <unordered_map>

namespace dos {

using namespace detail;

namespace {

bool sameNoCase(char a, char b) {
    return std::toupper(static_cast<unsigned char>(a)) ==
           std::toupper(static_cast<unsigned char>(b));
}

// "*" and "?" without backtracking: a mismatch only moves the text under the
// last "*" on by one, so the work is bounded by pattern length times name
// length (many stars against a long name no longer take seconds).
bool globNoCase(std::string_view pattern, std::string_view name) {
    const char *p = pattern.data(), *pe = p + pattern.size();
    const char *n = name.data(), *ne = n + name.size();
    const char* star = nullptr; // just past the last "*" seen
    const char* resume = nullptr;
    while (n < ne) {
        if (p < pe && *p == '*') {
            while (p < pe && *p == '*')
                ++p;
            if (p == pe) return true;
            star = p;
            resume = n;
        } else if (p < pe && (*p == '?' || sameNoCase(*p, *n))) {
            ++p;
            ++n;
        } else if (star) {
            p = star;
            n = ++resume;
        } else {
            return false;
        }
    }
    while (p < pe && *p == '*')
        ++p;
    return p == pe;
}

} // namespace

void detail::packDosTime(time_t t, uint16_t& date, uint16_t& time) {
    struct tm tm;
    localtime_r(&t, &tm);
    int year = tm.tm_year + 1900;
    if (year < 1980) {
        date = (1 << 5) | 1; // 1 January 1980: the earliest a DOS date holds
        time = 0;
        return;
    }
    if (year > 2107) year = 2107;
    date = static_cast<uint16_t>(((year - 1980) << 9) | ((tm.tm_mon + 1) << 5) | tm.tm_mday);
    time = static_cast<uint16_t>((tm.tm_hour << 11) | (tm.tm_min << 5) | (tm.tm_sec / 2));
}

namespace {

void fillCurrent(FindData& found) {
    static_cast<FoundName&>(found) = (*found.entries)[found.next++];
}

} // namespace

bool matchPattern(const char* pattern, const char* name) {
    // no copies: a search of a full set's directory matches every name
    std::string_view p = pattern, n = name;
    if (p == "*" || p == "*.*") return true;
    if (!p.empty() && p.back() == '.') {
        // "X." names those without an extension
        if (n.find('.') != std::string_view::npos) return false;
        return globNoCase(p.substr(0, p.size() - 1), n);
    }
    if (globNoCase(p, n)) return true;
    // "X.*" also takes a name without extension, as DOS does
    if (p.size() >= 2 && p.substr(p.size() - 2) == ".*" && n.find('.') == std::string_view::npos)
        return globNoCase(p.substr(0, p.size() - 2), n);
    return false;
}

int findFirst(const char* pattern, unsigned attrib, FindData& found) {
    found.entries.reset();
    found.next = 0;
    std::string pat = pattern ? pattern : "";
    size_t cut = pat.find_last_of("\\/");
    if (cut == std::string::npos && pat.size() >= 2 && pat[1] == ':') cut = 1;
    std::string dir = cut == std::string::npos ? std::string() : pat.substr(0, cut + 1);
    std::string mask = cut == std::string::npos ? pat : pat.substr(cut + 1);
    if (mask.empty()) mask = "*.*";
    std::string hostDir;
    if (hostPath(dir.c_str(), hostDir) != PathOk) return -1;
    // A mask whose name part is all '*' matches an alias by its extension
    // alone, which needs no alias made.
    size_t maskDot = mask.rfind('.');
    bool anyBase =
        mask.find_first_not_of('*') >= (maskDot == std::string::npos ? mask.size() : maskDot);
    bool aliases = !(attrib & FindNoAliases) || !anyBase;
    auto list = listDirectory(hostDir, aliases);
    if (!list) return -1; // a missing directory is an empty one
    found.hostDir = hostDir;
    found.aliases.reset();
    bool details = !(attrib & FindNamesOnly);
    auto entries = std::make_shared<std::vector<FoundName>>();
    entries->reserve(list->size());
    for (const DirEntry& e : *list) {
        // the name first: only what matches is looked at more closely
        if (!matchPattern(mask.c_str(), e.name.c_str())) {
            std::string alias = e.alias;
            if (!aliases) {
                std::string ext = aliasExtension(e.name);
                alias = ext.empty() ? "A" : "A." + ext;
            }
            if (!matchPattern(mask.c_str(), alias.c_str())) continue;
        }
        struct stat st;
        bool known = e.type == DT_DIR || e.type == DT_REG;
        if ((details || !known) && stat(joinHost(hostDir, e.name).c_str(), &st) != 0) continue;
        bool isDir = known && !details ? e.type == DT_DIR : S_ISDIR(st.st_mode);
        if (isDir && !(attrib & AttrDirectory)) continue;
        if (!isDir && (known && !details ? e.type != DT_REG : !S_ISREG(st.st_mode))) continue;
        FoundName f;
        if (aliases) f.shortName = e.alias;
        f.longName = e.name;
        f.attrib = isDir ? AttrDirectory : AttrArchive;
        if (details) {
            if (!isDir && !(st.st_mode & 0222)) f.attrib |= AttrReadOnly;
            f.size = st.st_size > 0xFFFFFFFFLL ? 0xFFFFFFFFu : static_cast<uint32_t>(st.st_size);
            packDosTime(st.st_mtime, f.date, f.time);
        }
        entries->push_back(std::move(f));
    }
    if (entries->empty()) return -1;
    found.entries = entries;
    fillCurrent(found);
    return 0;
}

int findNext(FindData& found) {
    if (!found.entries || found.next >= found.entries->size()) {
        found.entries.reset();
        return -1;
    }
    fillCurrent(found);
    return 0;
}

void findClose(FindData& found) {
    found.entries.reset();
    found.next = 0;
}

std::string findShortName(FindData& found) {
    if (!found.shortName.empty() || !found.entries || found.next == 0) return found.shortName;
    if (!found.aliases) {
        // all of the search's at once: one reading of the directory's aliases
        auto list = listDirectory(found.hostDir, true);
        std::unordered_map<std::string, const std::string*> byName;
        if (list)
            for (const DirEntry& e : *list)
                byName.emplace(e.name, &e.alias);
        auto aliases = std::make_shared<std::vector<std::string>>();
        for (const FoundName& f : *found.entries) {
            auto it = byName.find(f.longName);
            aliases->push_back(it == byName.end() ? std::string() : *it->second);
        }
        found.aliases = aliases;
    }
    return (*found.aliases)[found.next - 1];
}

} // namespace dos
