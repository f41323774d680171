/*
 * Turns a list of WholeName entries into the bytes of a file and back. After a fixed header come
 * the catalogue's record count and a checksum of its name fields, which tie the bytes to one
 * catalogue, then the entries in record order. Reading checks all of this and takes either the
 * whole list or nothing.
 */
#include "frontend/catalogue/wholenames.h"

#include <cctype>
#include <cstring>
#include <zlib.h>

const unsigned char kWholeNamesHeader[10] = {'R', 'M', 'S', 'N', 'A', 'M', 'E', 'S', '1', 0x02};

namespace {

void putWord(std::string& out, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out += static_cast<char>((v >> (8 * i)) & 0xFF);
}

void putText(std::string& out, const std::string& text) {
    // The length is one byte, so a text must not be longer than 255 bytes.
    out += static_cast<char>(text.size());
    out += text;
}

struct Reader {
    const std::string& in;
    size_t at = 0;
    bool word(uint32_t& v) {
        // at never passes the end of in, so the subtraction cannot wrap; both readers check before
        // they move it.
        if (in.size() - at < 4) return false;
        v = 0;
        for (int i = 0; i < 4; ++i)
            v |= uint32_t(static_cast<unsigned char>(in[at + i])) << (8 * i);
        at += 4;
        return true;
    }
    bool text(std::string& out) {
        if (at >= in.size()) return false;
        size_t n = static_cast<unsigned char>(in[at++]);
        if (in.size() - at < n) return false;
        out.assign(in, at, n);
        at += n;
        return true;
    }
};

// Upper-case letters, digits, '_' and, in an alias only, '~'.
bool nameText(const std::string& s, size_t min, size_t max, bool alias) {
    // A min of 0 lets an empty text through, as an entry without a parent needs.
    if (s.size() < min || s.size() > max) return false;
    for (char c : s) {
        unsigned char u = static_cast<unsigned char>(c);
        bool ok =
            std::isupper(u) || std::isdigit(u) || c == '_' || (alias && (c == '~' || c == '$'));
        if (!ok) return false;
    }
    return true;
}

// A record's bytes: its fields of names (what a build writes), then the
// owner's choices, which a write-back changes.
constexpr size_t kRecordBytes = 240, kNameFieldBytes = 96;

} // namespace

// Pass the last result as before to go on with the next block of records: two calls then give the
// same sum as one call over both blocks.
uint32_t catalogueCheck(const unsigned char* records, size_t count, uint32_t before) {
    uLong c = before;
    for (size_t i = 0; i < count; ++i)
        c = crc32(c, records + i * kRecordBytes, kNameFieldBytes);
    return static_cast<uint32_t>(c);
}

std::string wholeNamesBytes(const std::vector<WholeName>& names, uint32_t records, uint32_t check) {
    std::string out(reinterpret_cast<const char*>(kWholeNamesHeader), sizeof kWholeNamesHeader);
    putWord(out, records);
    putWord(out, check);
    for (const WholeName& n : names) {
        putWord(out, n.record);
        putText(out, n.field);
        putText(out, n.name);
        putText(out, n.parent);
    }
    return out;
}

bool readWholeNames(const std::string& bytes, uint32_t records, uint32_t check,
                    std::vector<WholeName>& names) {
    // Filled only at the very end, so names is empty whenever false is returned.
    names.clear();
    if (bytes.size() > kMaxWholeNamesFile || bytes.size() < sizeof kWholeNamesHeader ||
        std::memcmp(bytes.data(), kWholeNamesHeader, sizeof kWholeNamesHeader) != 0)
        return false;
    Reader r{bytes, sizeof kWholeNamesHeader};
    uint32_t count = 0, sum = 0;
    // A different count or sum means the bytes were made for another state of the catalogue.
    if (!r.word(count) || count != records || !r.word(sum) || sum != check) return false;
    std::vector<WholeName> out;
    while (r.at < bytes.size()) {
        WholeName n;
        if (!r.word(n.record) || !r.text(n.field) || !r.text(n.name) || !r.text(n.parent))
            return false;
        // Strictly ascending, which also rules out two entries for one record.
        bool inOrder = out.empty() || n.record > out.back().record;
        if (!inOrder || n.record >= records || !nameText(n.field, 1, 11, true) ||
            !nameText(n.name, 1, 62, false) || !nameText(n.parent, 0, 62, false) ||
            (n.name.size() <= 11 && n.parent.size() <= 10))
            return false; // an entry of names its record holds itself is none of ours
        out.push_back(std::move(n));
    }
    names = std::move(out);
    return true;
}
