// Directory listings with their 8.3 aliases, and the lookup of one path
// component in them. A cabinet's ROM and emulator directories rarely
// change, while every path, list stamp and search reads them: a listing is
// kept while the directory's modification time stands.
#include "platform/dos/dos.h"
#include "platform/dos/internal.h"

#include <algorithm>
#include <cstring>
#include <dirent.h>
#include <numeric>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>

namespace dos::detail {

namespace {

struct Listing {
    std::shared_ptr<std::vector<DirEntry>> entries;
    // Both made when first asked for: most searches of a ROM directory of
    // tens of thousands of sets need neither.
    bool upperIndexed = false;
    std::unordered_map<std::string, size_t> byUpperName; // the first in listing order
    bool aliased = false;
    std::unordered_map<std::string, size_t> byAlias;
    dev_t dev = 0;
    ino_t ino = 0;
    timespec mtime{}, ctime{};
};

std::unordered_map<std::string, Listing> cache;
constexpr size_t kCachedDirectories = 64;

bool sameTime(const timespec& a, const timespec& b) {
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

bool before(const timespec& a, const timespec& b) {
    return a.tv_sec < b.tv_sec || (a.tv_sec == b.tv_sec && a.tv_nsec < b.tv_nsec);
}

std::string absoluteDirectory(const std::string& hostDir) {
    if (!hostDir.empty() && hostDir[0] == '/') return hostDir;
    char buf[4096];
    std::string cwd = getcwd(buf, sizeof buf) ? buf : ".";
    return hostDir.empty() ? cwd : joinHost(cwd, hostDir);
}

bool readListing(const std::string& dir, Listing& l) {
    DIR* d = opendir(dir.c_str());
    if (!d) return false;
    std::vector<DirEntry> raw;
    // room for about as many entries as the directory's size holds
    struct stat st;
    if (fstat(dirfd(d), &st) == 0 && st.st_size > 0)
        raw.reserve(std::min<size_t>(static_cast<size_t>(st.st_size) / 24, 1u << 20));
    while (struct dirent* e = readdir(d)) {
        if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
        raw.push_back({e->d_name, {}, e->d_type});
    }
    closedir(d);
    // sorted by the upper-cased name, then the name: the order of lessNoCase;
    // most names are told apart by their first eight upper-cased bytes
    std::vector<std::string> keys(raw.size());
    std::vector<uint64_t> prefix(raw.size());
    for (size_t i = 0; i < raw.size(); ++i) {
        keys[i] = upper(raw[i].name);
        uint64_t v = 0;
        std::memcpy(&v, keys[i].data(), std::min<size_t>(8, keys[i].size()));
        prefix[i] = __builtin_bswap64(v);
    }
    std::vector<size_t> order(raw.size());
    std::iota(order.begin(), order.end(), size_t(0));
    std::sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        if (prefix[a] != prefix[b]) return prefix[a] < prefix[b];
        int c = keys[a].compare(keys[b]);
        return c != 0 ? c < 0 : raw[a].name < raw[b].name;
    });
    auto entries = std::make_shared<std::vector<DirEntry>>();
    entries->reserve(raw.size());
    for (size_t i : order)
        entries->push_back(std::move(raw[i]));
    l.entries = entries;
    return true;
}

void indexUpperNames(Listing& l) {
    if (l.upperIndexed) return;
    l.byUpperName.reserve(l.entries->size());
    for (size_t i = 0; i < l.entries->size(); ++i)
        l.byUpperName.emplace(upper((*l.entries)[i].name), i);
    l.upperIndexed = true;
}

// The aliases of all entries, in listing order as they have always been made.
void makeListingAliases(Listing& l) {
    if (l.aliased) return;
    std::vector<std::string> names;
    names.reserve(l.entries->size());
    for (const DirEntry& e : *l.entries)
        names.push_back(e.name);
    std::vector<std::string> aliases = makeAliases(names);
    l.byAlias.reserve(aliases.size());
    for (size_t i = 0; i < aliases.size(); ++i) {
        (*l.entries)[i].alias = aliases[i];
        l.byAlias.emplace(aliases[i], i);
    }
    l.aliased = true;
}

Listing* listing(const std::string& hostDir) {
    std::string dir = absoluteDirectory(hostDir);
    struct stat st;
    if (stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        cache.erase(dir);
        return nullptr;
    }
    auto it = cache.find(dir);
    if (it != cache.end() && it->second.dev == st.st_dev && it->second.ino == st.st_ino &&
        sameTime(it->second.mtime, st.st_mtim) && sameTime(it->second.ctime, st.st_ctim))
        return &it->second;
    // A change soon after the reading can leave the directory's time as it
    // was (clock ticks; FAT keeps times in steps of 2 seconds): a listing of a
    // directory changed in the last seconds is used once and not kept.
    timespec listedAt;
    clock_gettime(CLOCK_REALTIME_COARSE, &listedAt);
    listedAt.tv_sec -= 3;
    static Listing once;
    // only the entries' time matters here: a later change of the entries
    // moves it, whatever else changed the directory's inode
    bool keep = before(st.st_mtim, listedAt);
    if (cache.size() >= kCachedDirectories) cache.clear();
    Listing& l = keep ? cache[dir] : once;
    l = Listing();
    if (!readListing(dir, l)) {
        if (keep) cache.erase(dir);
        return nullptr;
    }
    l.dev = st.st_dev;
    l.ino = st.st_ino;
    l.mtime = st.st_mtim;
    l.ctime = st.st_ctim;
    return &l;
}

} // namespace

std::shared_ptr<const std::vector<DirEntry>> listDirectory(const std::string& hostDir,
                                                           bool withAliases) {
    Listing* l = listing(hostDir);
    if (l && withAliases) makeListingAliases(*l);
    return l ? l->entries : nullptr;
}

std::string matchComponent(const std::string& hostDir, const std::string& name) {
    struct stat st;
    if (lstat(joinHost(hostDir, name).c_str(), &st) == 0) return name;
    Listing* l = listing(hostDir);
    if (!l) return {};
    std::string key = upper(name);
    indexUpperNames(*l);
    auto n = l->byUpperName.find(key);
    if (n != l->byUpperName.end()) return (*l->entries)[n->second].name;
    if (name.size() > 12) return {}; // longer than any alias
    makeListingAliases(*l);
    auto a = l->byAlias.find(key);
    return a == l->byAlias.end() ? std::string() : (*l->entries)[a->second].name;
}

} // namespace dos::detail
