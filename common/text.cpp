/*
 * Holds stateless text helpers that return new strings, except copyText, which fills the caller's
 * buffer. Case and white space go through the C character functions one byte at a time.
 */
#include "common/text.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstring>

namespace txt {

namespace {
bool isWhite(char c) {
    // The cast matters: where char is signed, bytes from 0x80 up are negative, which isspace and
    // toupper do not accept.
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}
char up(char c) {
    return static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
}
} // namespace

std::string upper(std::string s) {
    for (char& c : s)
        c = up(c);
    return s;
}

std::string lower(std::string s) {
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

std::string trim(std::string_view s) {
    size_t b = 0, e = s.size();
    while (b < e && isWhite(s[b]))
        ++b;
    while (e > b && isWhite(s[e - 1]))
        --e;
    return std::string(s.substr(b, e - b));
}

std::string trimRight(std::string s) {
    while (!s.empty() && isWhite(s.back()))
        s.pop_back();
    return s;
}

bool equalNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (up(a[i]) != up(b[i])) return false;
    return true;
}

std::string normalisedDirectory(std::string dir) {
    for (char& c : dir)
        if (c == '/') c = '\\';
    if (!dir.empty() && dir.back() != '\\') dir += '\\';
    return dir;
}

int64_t readNumber(std::string_view s) {
    // At most 2^53 times ten plus nine still fits in 64 bits, so the sum cannot overflow before
    // min cuts it back.
    constexpr int64_t kLimit = int64_t(1) << 53;
    size_t i = 0;
    while (i < s.size() && isWhite(s[i]))
        ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == '-' || s[i] == '+')) negative = s[i++] == '-';
    int64_t v = 0;
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i)
        v = std::min(v * 10 + (s[i] - '0'), kLimit);
    return negative ? -v : v;
}

int32_t readInt(std::string_view s) {
    // "3000000000" gives 2147483647.
    return static_cast<int32_t>(std::clamp<int64_t>(readNumber(s), INT32_MIN, INT32_MAX));
}

void copyText(char* out, size_t capacity, std::string_view s) {
    if (capacity == 0) return;
    // One byte is kept for the ending zero: "ABCDE" into 4 bytes leaves "ABC" and a 0.
    size_t n = std::min(s.size(), capacity - 1);
    std::memcpy(out, s.data(), n);
    std::memset(out + n, 0, capacity - n);
}

} // namespace txt
