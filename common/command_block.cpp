/*
 * Carries text both ways between the front-end and the launcher by way of the resident extension.
 * On the writing side blockBegin empties the one global commandBlock, blockAppend adds
 * printf-style pieces and blockSend hands the text over; since the buffer is shared, one block
 * must be sent before the next is begun. On the reading side a LaunchReader owns a copy of the
 * launch block, launchNextLine steps through it, and parseLaunchBlock turns its lines, whose order
 * is fixed, into the tables of a LaunchState.
 */
#include "common/command_block.h"
#include "common/text.h"

#include "common/resident.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstring>

using namespace txt;

CommandBlock commandBlock;

// ---- builder ----

void blockBegin(char service) {
    commandBlock.service = service;
    commandBlock.text[0] = 0;
    // blockAppend writes at this offset, so setting it to 0 is what discards the previous block.
    commandBlock.length = 0;
}

void blockAppend(const char* format, ...) {
    char piece[kPieceSize];
    va_list ap;
    va_start(ap, format);
    // vsnprintf returns the length the whole text would have had, even when it was cut, so 1040 or
    // more marks a piece that did not fit.
    int n = std::vsnprintf(piece, sizeof piece, format, ap);
    va_end(ap);
    // a piece cut to the scratch buffer would lose its line end: dropped whole
    if (n < 0 || n > kPieceSize - 1) return;
    // One byte stays reserved for the ending zero: after 8190 characters a piece of 1 is still
    // taken, a piece of 2 is not.
    if (commandBlock.length + n > kBlockSize - 1) return; // dropped, later pieces may fit
    std::memcpy(commandBlock.text + commandBlock.length, piece, n);
    commandBlock.length += n;
    commandBlock.text[commandBlock.length] = 0;
}

int blockSend() {
    return residentSendBlock(commandBlock.service,
                             std::string(commandBlock.text, commandBlock.length));
}

namespace {

// A value may come from a names file or a listing: a line feed inside it
// must not start a line of the block.
std::string clean(const char* text) {
    // A null text becomes an empty one, so callers may pass optional values straight in.
    std::string s = text ? text : "";
    for (char& c : s)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = ' ';
    return s;
}

} // namespace

int writeCommandBlock(const CommandBlockValues& v, const char* command, int rets,
                      const char* filPath, const char* title, bool jukebox, const char* remapList) {
    blockBegin('o');
    blockAppend("::%s::\n", kCommandHeader);
    blockAppend("$rets$%d\n", rets);
    if (filPath) blockAppend("%s%s!%s\n", "$fil$", clean(filPath).c_str(), "blah");
    if (v.logging > 0)
        blockAppend("%sEmu:%s Game:%s\n", "$name$", clean(v.emulatorName).c_str(),
                    clean(title).c_str());
    else if (v.logging < 0)
        blockAppend("%s|%s|%s\n", "$name$", clean(v.emulatorName).c_str(), clean(title).c_str());
    if (jukebox) blockAppend("$jukebox$\n");

    // This copy must live as long as list, which may point into it.
    std::string remaps = clean(remapList);
    bool section = !v.noremap && (v.shifton || v.start12esc);
    const char* list = nullptr;
    if (section) {
        // The caller's list needs shifton. With start12esc alone, or with a shift table but no
        // remaps, the line is still written with the marker in place of a list; with neither, list
        // stays null and no line is written.
        if (!remaps.empty() && v.shifton)
            list = remaps.c_str();
        else if (v.start12esc || v.shift[0] != 0)
            list = "$NOREMAPS$";
    }
    // A jukebox run always needs the line: its field 5 is how the coin key
    // reaches the launcher.
    if (!list && jukebox) list = "$NOREMAPS$";
    bool escape = v.start12esc && !v.noremap;
    // The field order is the one parseRemapLine counts by: escape flag 1, delay 3, shift key 4,
    // coin key 5, list 6.
    if (list)
        blockAppend("%s%d}%d}%d}%d}%d}%s\n", "$remap$", escape ? 1 : 0, v.remaptype, v.remapdelay,
                    v.shiftkey, v.coinScan, list);
    if (section) {
        // The value is 0 just for the built-in MAME with skipnag set; other emulators get 1
        // whatever the setting.
        blockAppend("%s%d\n", "$nag$", v.isMame ? (v.skipnag ? 0 : 1) : 1);
        // One line built from several pieces, so the line feed comes last. Each group ends in a
        // comma, as in "30,31,...,}"; the reader asks for six items and never reaches the empty
        // one after it.
        if (v.shifton && v.shift[0] != 0) {
            blockAppend("$shift$");
            for (int i = 0; i < 6; ++i)
                blockAppend("%d,", v.playerButtons[i]);
            blockAppend("}");
            for (int i = 0; i < 6; ++i)
                blockAppend("%d,", v.shift[i]);
            blockAppend("\n");
        }
    }
    blockAppend("$com$%s\n", clean(command).c_str());
    blockSend();
    return 1;
}

int writeEndBlock() {
    blockBegin('o');
    blockAppend("::%s::\n", kCommandHeader);
    blockAppend("$END$\n");
    return blockSend();
}

// ---- reader ----

int launchFetch(LaunchReader& r, std::string* directory) {
    // Releasing first lets one reader be used again without leaking its buffer. After a failed
    // fetch the reader still owns an empty buffer: launchNextLine then returns false, and
    // launchRelease is still due.
    launchRelease(r);
    r.buffer = new char[kBlockSize];
    r.buffer[0] = 0;
    r.cursor = r.buffer;
    std::string text, dir;
    if (residentLaunchBlock(text, dir) != 0) return -1;
    size_t n = std::min(text.size(), static_cast<size_t>(kBlockSize - 1));
    std::memcpy(r.buffer, text.data(), n);
    r.buffer[n] = 0;
    if (directory) *directory = dir;
    return 0;
}

void launchFromText(LaunchReader& r, const std::string& text) {
    launchRelease(r);
    r.buffer = new char[kBlockSize];
    size_t n = std::min(text.size(), static_cast<size_t>(kBlockSize - 1));
    std::memcpy(r.buffer, text.data(), n);
    r.buffer[n] = 0;
    r.cursor = r.buffer;
}

// out needs max + 1 bytes. An empty line returns true with an empty out, so the end of the block
// must be told by the result and not by the text.
bool launchNextLine(LaunchReader& r, char* out, int max) {
    out[0] = 0;
    if (!r.cursor || !*r.cursor) return false;
    const char* end = std::strchr(r.cursor, '\n');
    size_t len = end ? static_cast<size_t>(end - r.cursor) : std::strlen(r.cursor);
    size_t n = std::min(len, static_cast<size_t>(max));
    std::memcpy(out, r.cursor, n);
    out[n] = 0;
    // Moves on by the full length, not the copied one, so the rest of a cut line is skipped: with
    // max 3, "abcdef" and "xy" on two lines read as "abc", then "xy".
    r.cursor += len + (end ? 1 : 0);
    return true;
}

void launchRelease(LaunchReader& r) {
    // Deleting null does nothing, so releasing a fresh or already released reader is allowed.
    delete[] r.buffer;
    r.buffer = nullptr;
    r.cursor = nullptr;
}

void blockField(char* out, const char* text, int k, int max, char separator) {
    // out needs max + 1 bytes and stays empty when text has fewer than k fields. Field 2 of "a} b
    // }c" is "b".
    out[0] = 0;
    const char* p = text;
    for (int i = 1; i < k; ++i) {
        p = std::strchr(p, separator);
        if (!p) return;
        ++p;
    }
    const char* end = std::strchr(p, separator);
    size_t len = end ? static_cast<size_t>(end - p) : std::strlen(p);
    while (len && std::isspace(static_cast<unsigned char>(*p)))
        ++p, --len;
    while (len && std::isspace(static_cast<unsigned char>(p[len - 1])))
        --len;
    // Cut after trimming, so leading blanks use up none of the max characters.
    size_t n = std::min(len, static_cast<size_t>(max));
    std::memcpy(out, p, n);
    out[n] = 0;
}

int blockItemCount(const char* text, char separator) {
    // One more than the separators, so an empty text counts as one item.
    int n = 1;
    for (const char* p = text; *p; ++p)
        if (*p == separator) ++n;
    return n;
}

long blockNumber(const char* text) {
    const char* p = text;
    while (std::isspace(static_cast<unsigned char>(*p)))
        ++p;
    bool negative = false;
    if (*p == '-' || *p == '+') negative = *p++ == '-';
    long v = 0;
    // Held at INT_MAX after each digit, so that, where long is wider than int, a long row of
    // digits neither overflows nor wraps into a small number.
    for (; std::isdigit(static_cast<unsigned char>(*p)); ++p)
        v = std::min(v * 10 + (*p - '0'), long(INT_MAX));
    return negative ? -v : v;
}

namespace {

// A scan code the tables can hold; 0 or anything else makes no entry.
bool scanCode(long v) {
    return v >= 1 && v <= 255;
}

bool startsWith(const char* s, const char* prefix) {
    return std::strncmp(s, prefix, std::strlen(prefix)) == 0;
}

void parseRemapLine(const char* line, LaunchState& s) {
    if (!*line) return; // no remap line: no remaps, the coin key stays 4
    char f[513];
    blockField(f, line, 1, 512, '}');
    // Field 2 of the line is skipped; the state has no place for it.
    s.start12esc = blockNumber(f) != 0;
    blockField(f, line, 3, 512, '}');
    s.remapDelay = static_cast<int>(blockNumber(f));
    blockField(f, line, 4, 512, '}');
    // Field 4 picks which of the codes 2 and 3 is the shift key, and the other one goes to
    // otherStart. A value other than 2 gives the defaults again.
    bool start2 = blockNumber(f) == 2;
    s.shiftKey = start2 ? 3 : 2;
    s.otherStart = start2 ? 2 : 3;
    blockField(f, line, 5, 512, '}');
    long coin = blockNumber(f);
    // A line with an unusable coin field sets 0, unlike a missing line, which leaves the default.
    s.coinScan = scanCode(coin) ? static_cast<uint8_t>(coin) : 0;
    blockField(f, line, 6, 512, '}');
    if (equalNoCase(f, "$NOREMAPS$")) return;
    int count = blockItemCount(f, ',');
    if (count < 1 || count > 80) return; // a longer list is ignored as a whole
    // e moves on for accepted pairs alone, so the tables have no gaps and the entries behind the
    // last one stay 0. For "30,44|45,31" the count is 3: pair 0 maps 30 to 44 and 45, and 31 is
    // left over.
    int e = 0;
    // An odd count leaves the last source without a target: no entry.
    for (int j = 0; 2 * j + 1 < count && e < kRemapEntries - 1; ++j) {
        char src[17], target[33], t1[17], t2[17];
        blockField(src, f, 2 * j + 1, 16, ',');
        blockField(target, f, 2 * j + 2, 32, ',');
        blockField(t1, target, 1, 16, '|');
        long a = blockNumber(src), b = blockNumber(t1), c = 0;
        if (std::strchr(target, '|')) {
            blockField(t2, target, 2, 16, '|');
            c = blockNumber(t2);
        }
        // A second target of 0 means there is none and is accepted; a bad source or target drops
        // this pair and the loop goes on.
        if (!scanCode(a) || !scanCode(b) || (c != 0 && !scanCode(c))) continue;
        s.remapSource[e] = static_cast<uint8_t>(a);
        s.remapTarget1[e] = static_cast<uint8_t>(b);
        s.remapTarget2[e] = static_cast<uint8_t>(c);
        ++e;
    }
}

void parseShiftLine(const char* line, LaunchState& s) {
    char sources[32], targets[32];
    blockField(sources, line, 1, 31, '}');
    blockField(targets, line, 2, 31, '}');
    for (int i = 0; i < kShiftEntries; ++i) {
        char a[17], b[17];
        blockField(a, sources, i + 1, 16, ',');
        blockField(b, targets, i + 1, 16, ',');
        long src = blockNumber(a), tgt = blockNumber(b);
        // Entries from here on keep the 0 of a fresh LaunchState. "30,31,}44,45," gives 30 to 44
        // and 31 to 45, then stops at the empty third item.
        if (!scanCode(src) || !scanCode(tgt)) break; // a short list ends at its last pair
        s.shiftSource[i] = static_cast<uint8_t>(src);
        s.shiftTarget[i] = static_cast<uint8_t>(tgt);
    }
}

} // namespace

void parseLaunchBlock(LaunchReader& r, LaunchState& s) {
    // Starts from the defaults, so nothing of an earlier block remains and missing lines leave
    // their defaults standing.
    s = LaunchState();
    char line[kLaunchLine + 1];
    launchNextLine(r, s.command, kLaunchLine);
    launchNextLine(r, line, kLaunchLine);
    // keywords count only at the start of a line
    if (startsWith(line, "$jukebox$")) {
        s.jukebox = true;
        launchNextLine(r, line, kLaunchLine);
    }
    // When the block has ended early, launchNextLine has emptied line, and both parsers treat that
    // as no entries.
    parseRemapLine(line, s);
    launchNextLine(r, line, kLaunchLine);
    if (!startsWith(line, "$NOSHIFTS$")) parseShiftLine(line, s);
}
