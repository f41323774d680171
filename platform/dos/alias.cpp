// 8.3 aliases by the VFAT rules.
#include "platform/dos/dos.h"
#include "platform/dos/internal.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <unordered_map>

namespace dos {

namespace {

bool validShortChar(unsigned char c) {
    if (c >= 'A' && c <= 'Z') return true;
    if (c >= 'a' && c <= 'z') return true;
    if (c >= '0' && c <= '9') return true;
    return c != 0 && std::strchr("$%'-_@~`!(){}^#&", c) != nullptr;
}

// Upper-cases and replaces what a short name cannot hold; reports whether
// anything was lost on the way.
std::string shortChars(const std::string& part, bool& lossy) {
    std::string out;
    for (unsigned char c : part) {
        if (c >= 0x80 && c < 0xC0) {
            lossy = true; // continuation byte: its character is already one '_'
            continue;
        }
        if (validShortChar(c)) {
            out += static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
        } else {
            out += '_';
            lossy = true;
        }
    }
    return out;
}

struct Basis {
    std::string base, ext;
};

Basis basisName(const std::string& name) {
    std::string s;
    for (char c : name)
        if (c != ' ') s += c; // blanks are dropped
    size_t lead = s.find_first_not_of('.');
    s = lead == std::string::npos ? std::string() : s.substr(lead);
    size_t dot = s.rfind('.');
    std::string base = dot == std::string::npos ? s : s.substr(0, dot);
    std::string ext = dot == std::string::npos ? std::string() : s.substr(dot + 1);
    std::string plainBase;
    for (char c : base)
        if (c != '.') plainBase += c;
    bool lossy = false;
    Basis b{shortChars(plainBase, lossy), shortChars(ext, lossy)};
    if (b.base.size() > 8) b.base.resize(8);
    if (b.ext.size() > 3) b.ext.resize(3);
    if (b.base.empty()) b.base = "_";
    return b;
}

} // namespace

bool fitsShortName(const std::string& name) {
    if (name.empty() || name == "." || name == "..") return false;
    size_t dot = name.find('.');
    size_t baseLen = dot == std::string::npos ? name.size() : dot;
    size_t extLen = dot == std::string::npos ? 0 : name.size() - dot - 1;
    if (baseLen == 0 || baseLen > 8 || extLen > 3) return false;
    if (dot != std::string::npos && extLen == 0) return false;
    for (size_t i = 0; i < name.size(); ++i)
        if (i != dot && !validShortChar(static_cast<unsigned char>(name[i]))) return false;
    return true;
}

std::string aliasExtension(const std::string& name) {
    return basisName(name).ext;
}

namespace {

// A short name (at most 12 characters) packed into two words, so that a try
// of a tail costs no allocation.
struct ShortKey {
    uint64_t lo = 0, hi = 0;
    bool operator==(const ShortKey&) const = default;
};

ShortKey packShort(const char* text, size_t len) {
    char bytes[16] = {};
    std::memcpy(bytes, text, std::min<size_t>(len, 16));
    ShortKey k;
    std::memcpy(&k.lo, bytes, 8);
    std::memcpy(&k.hi, bytes + 8, 8);
    return k;
}

struct KeyHash {
    size_t operator()(const ShortKey& k) const {
        // every byte of the name moves the low bits the table uses
        uint64_t h = k.lo ^ (k.hi * 0x9E3779B97F4A7C15ull);
        h = (h ^ (h >> 30)) * 0xBF58476D1CE4E5B9ull;
        h = (h ^ (h >> 27)) * 0x94D049BB133111EBull;
        return static_cast<size_t>(h ^ (h >> 31));
    }
};

// The names taken in a directory: open addressing over a table of twice
// the names, never removed from.
class TakenNames {
  public:
    explicit TakenNames(size_t names) {
        size_t room = 16;
        while (room < names * 2 + 16)
            room *= 2;
        slots_.resize(room);
        used_.resize(room);
    }
    // true when the name was free and is now taken
    bool take(const ShortKey& k) {
        size_t mask = slots_.size() - 1;
        for (size_t i = KeyHash()(k) & mask;; i = (i + 1) & mask) {
            if (!used_[i]) {
                used_[i] = 1;
                slots_[i] = k;
                return true;
            }
            if (slots_[i] == k) return false;
        }
    }

  private:
    std::vector<ShortKey> slots_;
    std::vector<unsigned char> used_;
};

} // namespace

std::vector<std::string> makeAliases(const std::vector<std::string>& names) {
    std::vector<std::string> aliases(names.size());
    TakenNames taken(names.size());
    // Names that fit 8.3 are their own alias; they claim it first.
    for (size_t i = 0; i < names.size(); ++i) {
        if (!fitsShortName(names[i])) continue;
        std::string a = detail::upper(names[i]);
        if (taken.take(packShort(a.data(), a.size()))) aliases[i] = a;
    }
    // where the tails of each basis name go on: a directory of 6000 sets
    // sharing one basis must not try every earlier tail again
    std::unordered_map<ShortKey, unsigned, KeyHash> nextTail;
    nextTail.reserve(names.size());
    std::unordered_map<ShortKey, unsigned, KeyHash> classMarks;
    for (size_t i = 0; i < names.size(); ++i) {
        if (!aliases[i].empty()) continue;
        Basis b = basisName(names[i]);
        // aliases share their first six letters, whatever the basis beyond them
        char key[16];
        size_t six = std::min<size_t>(b.base.size(), 6);
        std::memcpy(key, b.base.data(), six);
        key[six] = '.';
        std::memcpy(key + six + 1, b.ext.data(), b.ext.size());
        unsigned& next = nextTail[packShort(key, six + 1 + b.ext.size())];
        // Tails of one length share a class: the same cut base and extension,
        // whichever basis they came from. From the class's low end up to
        // its mark every tail is known taken, so a search skips that run.
        unsigned* mark = nullptr;
        int markDigits = 0;
        for (unsigned n = std::max(next, 1u);;) {
            // base cut to leave room for "~n", then the extension
            char digits[12];
            int d = 0;
            for (unsigned v = n; v; v /= 10)
                digits[11 - d++] = static_cast<char>('0' + v % 10);
            size_t keep =
                d <= 7 ? std::min(b.base.size(), static_cast<size_t>(7 - d)) : b.base.size();
            if (d != markDigits) {
                // cut, length and extension between dots, which neither holds
                char cls[32];
                std::memcpy(cls, b.base.data(), keep);
                cls[keep] = '.';
                cls[keep + 1] = static_cast<char>('0' + d);
                cls[keep + 2] = '.';
                std::memcpy(cls + keep + 3, b.ext.data(), b.ext.size());
                mark = &classMarks[packShort(cls, keep + 3 + b.ext.size())];
                markDigits = d;
                unsigned low = 1;
                for (int k = 1; k < d; ++k)
                    low *= 10;
                if (*mark < low) *mark = low;
            }
            if (n < *mark) {
                n = *mark; // all taken up to there; the length may change
                continue;
            }
            char a[32];
            std::memcpy(a, b.base.data(), keep);
            size_t len = keep;
            a[len++] = '~';
            std::memcpy(a + len, digits + 12 - d, d);
            len += d;
            if (!b.ext.empty()) {
                a[len++] = '.';
                std::memcpy(a + len, b.ext.data(), b.ext.size());
                len += b.ext.size();
            }
            bool free = taken.take(packShort(a, len));
            if (n == *mark) ++*mark; // free or not, it is taken now
            if (free) {
                aliases[i].assign(a, len);
                next = n + 1;
                break;
            }
            ++n;
        }
    }
    return aliases;
}

} // namespace dos
