// 8.3 aliases by the VFAT rules.
#include "platform/dos/dos.h"
#include "platform/dos/internal.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>
#include <unordered_set>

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

std::vector<std::string> makeAliases(const std::vector<std::string>& names) {
    std::vector<std::string> aliases(names.size());
    std::unordered_set<std::string> taken;
    taken.reserve(names.size());
    // Names that fit 8.3 are their own alias; they claim it first.
    for (size_t i = 0; i < names.size(); ++i) {
        if (!fitsShortName(names[i])) continue;
        std::string a = detail::upper(names[i]);
        if (taken.insert(a).second) aliases[i] = a;
    }
    // where the tails of each basis name go on: a directory of 6000 sets
    // sharing one basis must not try every earlier tail again
    std::unordered_map<std::string, unsigned> nextTail;
    nextTail.reserve(names.size());
    for (size_t i = 0; i < names.size(); ++i) {
        if (!aliases[i].empty()) continue;
        Basis b = basisName(names[i]);
        // aliases share their first six letters, whatever the basis beyond them
        unsigned& next = nextTail[b.base.substr(0, 6) + "." + b.ext];
        for (unsigned n = std::max(next, 1u);; ++n) {
            std::string tail = "~" + std::to_string(n);
            std::string a = b.base.substr(0, 8 - tail.size()) + tail;
            if (!b.ext.empty()) a += "." + b.ext;
            if (taken.insert(a).second) {
                aliases[i] = a;
                next = n + 1;
                break;
            }
        }
    }
    return aliases;
}

} // namespace dos
