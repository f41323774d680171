#include "frontend/catalogue/infolists.h"
#include "common/text.h"

#include "frontend/catalogue/categories.h"
#include "frontend/catalogue/lists.h"
#include "frontend/emulators/emulators.h"
#include "frontend/emulators/todaysmame.h"
#include "frontend/settings/log.h"
#include "frontend/settings/settings.h"
#include "frontend/state/state.h"
#include "platform/dos/dos.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <expat.h>
#include <string_view>
#include <utility>
#include <vector>

using namespace txt;

namespace {

bool spaceCheckFailed = false;
bool learnFailed = false;
constexpr uint64_t kSpaceNeeded = 6500000;

// The listing is read through views of one line buffer: a line costs no
// copies of its own.
using View = std::string_view;

// With the prefix known here, the comparison is a few instructions.
template <size_t N> bool startsWith(View s, const char (&p)[N]) {
    return s.size() >= N - 1 && std::memcmp(s.data(), p, N - 1) == 0;
}

// Key, blank, value: one opening quote skipped, trailing blanks and quotes dropped.
View lineValue(View line) {
    size_t blank = line.find(' ');
    if (blank == View::npos) return {};
    View v = line.substr(blank + 1);
    if (!v.empty() && v[0] == '"') v.remove_prefix(1);
    v = v.substr(0, 255);
    while (!v.empty() && (v.back() == ' ' || v.back() == '"'))
        v.remove_suffix(1);
    return v;
}

// The first word after "key " anywhere in the line.
View itemWord(View line, View key) {
    for (size_t at = line.find(key); at != View::npos; at = line.find(key, at + 1)) {
        size_t after = at + key.size();
        if (after >= line.size() || line[after] != ' ') continue;
        size_t b = line.find_first_not_of(' ', after + 1);
        if (b == View::npos) return {};
        return line.substr(b, line.find(' ', b) - b);
    }
    return {};
}

// The word read as atoi reads it, stopping at the limit of an int.
int item(View line, View key) {
    return readInt(itemWord(line, key));
}

void parseVideo(View line, GameInfo& g) {
    g.vertical = line.find("vertical") != View::npos ? 1 : 0;
    g.horizontal = !g.vertical;
    g.resolution = std::to_string(item(line, "x")) + "x" + std::to_string(item(line, "y"));
    g.colours = item(line, "colors");
    g.frequency = item(line, "freq");
    g.vector = line.find("vector") != View::npos ? 1 : 0;
}

void parseInput(View line, GameInfo& g) {
    g.players = item(line, "players");
    size_t at = line.find("control");
    g.control.clear();
    if (at != View::npos && at + 8 <= line.size()) {
        View rest = line.substr(at + 8);
        g.control = rest.substr(0, rest.find(' ')).substr(0, 32);
    }
    g.coins = item(line, "coins");
    g.buttons = item(line, "buttons");
}

void parseDriver(View line, GameInfo& g) {
    g.statusGood = equalNoCase(itemWord(line, "status"), "good") ? 1 : 0;
    g.colourDepth = item(line, "colordeep");
    if (g.colourDepth == 0) g.colourDepth = item(line, "palette_depth");
}

// One byte holding a number; 0 cannot be held and ends the record.
bool appendByte(std::string& out, int v) {
    unsigned char b = recordByte(v);
    if (b == 0) return false;
    out += static_cast<char>(b);
    return true;
}

// The four lists while they are written, under names of their own until
// they are complete.
struct ListFiles : GameSink {
    static constexpr int kFiles = 5; // the four lists and the romless list
    dos::File* files[kFiles] = {};
    std::string temp[kFiles], final[kFiles];
    static const char* name(int i) { return i < 4 ? kListFiles[i] : kRomlessList; }
    bool open(const std::string& stamp) {
        for (int i = 0; i < kFiles; ++i) {
            final[i] = std::string(startDirectory) + name(i);
            temp[i] =
                std::string(startDirectory) + std::string(name(i), std::strlen(name(i)) - 1) + "$";
            files[i] =
                dos::fileOpen(temp[i].c_str(), "wb"); // a count byte of 10 must not gain a CR
            if (!files[i]) {
                logCannotWrite(temp[i].c_str(), dos::lastErrorText());
                return false;
            }
            dos::fileWrite(stamp.data(), 1, stamp.size(), files[i]);
        }
        return true;
    }
    GameSink* also = nullptr; // the category list gathers the games too
    void game(const GameInfo& g) override {
        if (also) also->game(g);
        std::string records[4];
        formatGameRecords(g, records);
        for (int i = 0; i < 4; ++i)
            if (!records[i].empty())
                dos::fileWrite(records[i].data(), 1, records[i].size(), files[i]);
        if (!g.needsFiles) {
            std::string r = "^";
            appendRecordField(r, upper(g.name));
            r += '{';
            dos::fileWrite(r.data(), 1, r.size(), files[4]);
        }
    }
    void discard() {
        for (int i = 0; i < kFiles; ++i) {
            if (files[i]) dos::fileClose(files[i]);
            files[i] = nullptr;
            if (!temp[i].empty()) dos::fileDelete(temp[i].c_str());
        }
    }
    bool commit() {
        // the indexes kept beside the old lists do not fit the new ones
        for (int i = 0; i < kFiles; ++i)
            forgetListIndex(name(i));
        bool ok = true;
        for (int i = 0; i < kFiles; ++i) // the disk writes them at once
            ok = dos::fileStartSync(files[i]) == 0 && ok;
        for (int i = 0; i < kFiles; ++i) {
            ok = dos::fileSync(files[i]) == 0 && ok;
            ok = dos::fileClose(files[i]) == 0 && ok;
            files[i] = nullptr;
        }
        // each file is synced once, then all are put in place
        std::vector<std::pair<std::string, std::string>> moves;
        for (int i = 0; i < kFiles; ++i)
            moves.emplace_back(temp[i], final[i]);
        ok = ok && dos::fileReplaceSynced(moves) == 0;
        if (!ok) discard();
        return ok;
    }
};

// The XML listing: machines are read one at a time and never kept.
struct XmlState {
    GameSink* sink = nullptr;
    GameInfo g;
    bool rooted = false; // the root element has begun: the prolog is over
    bool ended = false;  // and has ended
    long depth = 0;
    bool inMachine = false, skip = false, haveDisplay = false, haveControl = false;
    std::string* capture = nullptr;
    std::string cloneof, romof;
    long count = 0;
};

// Elements of a machine that no list reads: most of a listing is ROMs, DIP
// switches, ports and devices. All their tags are taken out before expat
// reads the rest, which therefore stays as well formed as it was, and expat
// spends its time on what the lists hold. Most frequent first.
constexpr View kUnread[] = {
    "dipvalue",     "device_ref",   "dipswitch",     "slotoption", "rom",
    "confsetting",  "port",         "diplocation",   "chip",       "extension",
    "sound",        "biosset",      "configuration", "sample",     "slot",
    "feature",      "device",       "instance",      "analog",     "condition",
    "softwarelist", "conflocation", "adjuster",      "ramoption",  "disk"};
constexpr int kUnreadCount = sizeof kUnread / sizeof kUnread[0];

int unreadIndex(const char* name, size_t len) {
    for (int i = 0; i < kUnreadCount; ++i)
        if (kUnread[i].size() == len && std::memcmp(kUnread[i].data(), name, len) == 0) return i;
    return -1;
}

// By table: every tag of a listing of hundreds of megabytes passes here.
constexpr auto kNameChars = [] {
    std::array<bool, 256> t{};
    for (int c = 0; c < 256; ++c)
        t[c] = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
               c == '_' || c == '-' || c == '.' || c == ':' || c >= 0x80;
    return t;
}();

bool nameChar(char c) {
    return kNameChars[static_cast<unsigned char>(c)];
}

bool blank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Takes the unread elements out of what follows the root tag, a piece at a
// time. Comments, CDATA sections and PIs pass as they are, however long and
// wherever a piece ends; a tag is read to its end across pieces. A '<' inside
// a tag is never well formed: the listing fails there, as it would in expat.
// What the filter puts in place of the first ROM or disk entry of a machine
// it takes out, so that the lists can tell the machines that need no files.
constexpr const char* kFilesMark = "r";

struct UnreadFilter {
    bool off = false;            // passes everything on
    bool marked = false;         // the machine now read has its files mark
    bool bad = false;            // a '<' inside a tag
    int open[kUnreadCount] = {}; // start tags taken out whose end tags are to come
    enum Where { Text, Comment, Cdata, Pi, Tag } where = Text;
    bool dropping = false, closing = false; // the tag now read
    int which = -1;
    char quote = 0, before = 0; // in the tag: the open quote, the byte before
    long depth = 0;             // kept elements open below the root

    static constexpr size_t kLongestName = 13; // "configuration"

    // Copies in[0..n) to out without the unread elements; returns how many
    // bytes were used (the rest is too little to decide on yet).
    size_t run(const char* in, size_t n, bool last, char* out, size_t& outLen) {
        const char* p = in;
        const char* end = in + n;
        char* o = out;
        auto copy = [&](const char* to) {
            std::memcpy(o, p, to - p);
            o += to - p;
            p = to;
        };
        while (p < end && !bad) {
            if (off) {
                copy(end);
                break;
            }
            if (where == Comment || where == Cdata || where == Pi) {
                View closer = where == Comment ? "-->" : where == Cdata ? "]]>" : "?>";
                size_t at = View(p, end - p).find(closer);
                if (at != View::npos) {
                    copy(p + at + closer.size());
                    where = Text;
                    continue;
                }
                // a closer cut by the piece's end is looked for again
                size_t keep = last ? 0 : std::min(closer.size() - 1, static_cast<size_t>(end - p));
                copy(end - keep);
                break;
            }
            if (where == Tag) {
                const char* q = p;
                for (; q < end; ++q) {
                    char c = *q;
                    if (quote) {
                        if (c == quote) quote = 0;
                    } else if (c == '"' || c == '\'') {
                        quote = c;
                    } else if (c == '>') {
                        break;
                    }
                    if (c == '<') {
                        bad = true;
                        break;
                    }
                    before = c;
                }
                if (bad) break;
                if (q == end) {
                    if (dropping)
                        p = end;
                    else
                        copy(end);
                    break;
                }
                ++q; // the '>'
                where = Text;
                if (!dropping) {
                    copy(q);
                    if (closing)
                        --depth;
                    else if (before != '/')
                        ++depth;
                    off = depth < 0; // the root has ended: the rest goes as it is
                    continue;
                }
                if (closing)
                    --open[which];
                else if (before != '/')
                    ++open[which];
                while (q < end && blank(*q))
                    ++q;
                p = q;
                continue;
            }
            const char* lt = static_cast<const char*>(std::memchr(p, '<', end - p));
            if (!lt) {
                copy(end);
                break;
            }
            copy(lt);
            View rest(p, end - p);
            if (rest.size() < 9 && !last) break; // "<![CDATA[" decides
            if (startsWith(rest, "<!--")) {
                copy(p + 4);
                where = Comment;
                continue;
            }
            if (startsWith(rest, "<![CDATA[")) {
                copy(p + 9);
                where = Cdata;
                continue;
            }
            if (startsWith(rest, "<?")) {
                copy(p + 2);
                where = Pi;
                continue;
            }
            closing = rest.size() > 1 && p[1] == '/';
            const char* name = p + 1 + closing;
            const char* q = name;
            while (q < end && q - name <= static_cast<long>(kLongestName) && nameChar(*q))
                ++q;
            if (q == end && !last) break;
            which = q > name ? unreadIndex(name, q - name) : -1;
            dropping = which >= 0 && (!closing || open[which] > 0);
            where = Tag;
            quote = 0;
            before = q[-1];
            View tag(name, q - name);
            if (!closing && (tag == "machine" || tag == "game")) marked = false;
            if (dropping && !closing && !marked && (tag == "rom" || tag == "disk")) {
                // "<r/>" is no longer than the "<rom" or "<disk" it stands for
                std::memcpy(o, "<r/>", 4);
                o += 4;
                marked = true;
            }
            if (dropping)
                p = q;
            else
                copy(q);
        }
        outLen = o - out;
        return p - in;
    }
};

// Controls of a table game rather than of an arcade cabinet.
bool tableControl(const char* type) {
    return type && (!std::strcmp(type, "mahjong") || !std::strcmp(type, "hanafuda") ||
                    !std::strcmp(type, "gambling"));
}

const char* attr(const XML_Char** atts, const char* name) {
    for (int i = 0; atts[i]; i += 2)
        if (std::strcmp(atts[i], name) == 0) return atts[i + 1];
    return nullptr;
}

void XMLCALL xmlStart(void* data, const XML_Char* el, const XML_Char** atts) {
    XmlState& s = *static_cast<XmlState*>(data);
    s.rooted = true;
    ++s.depth;
    if (!std::strcmp(el, "machine") || !std::strcmp(el, "game")) {
        s.inMachine = true;
        s.g = GameInfo();
        s.g.needsFiles = 0; // until the filter marks a ROM or disk entry
        s.haveDisplay = s.haveControl = false;
        const char* name = attr(atts, "name");
        s.g.name = name ? name : "";
        auto yes = [&](const char* a) {
            const char* v = attr(atts, a);
            return v && !std::strcmp(v, "yes");
        };
        const char* runnable = attr(atts, "runnable");
        s.skip = yes("isdevice") || yes("isbios") || (runnable && !std::strcmp(runnable, "no"));
        // no coin slot until an input says how many
        s.g.kinds = kKindNoCoin | (yes("ismechanical") ? kKindMechanical : 0);
        const char* c = attr(atts, "cloneof");
        const char* r = attr(atts, "romof");
        s.cloneof = c ? c : "";
        s.romof = r ? r : "";
        return;
    }
    if (!s.inMachine) return;
    if (!std::strcmp(el, kFilesMark) || !std::strcmp(el, "rom") || !std::strcmp(el, "disk")) {
        s.g.needsFiles = 1;
    } else if (!std::strcmp(el, "description")) {
        s.capture = &s.g.description;
    } else if (!std::strcmp(el, "year")) {
        s.capture = &s.g.year;
    } else if (!std::strcmp(el, "manufacturer")) {
        s.capture = &s.g.manufacturer;
    } else if (!std::strcmp(el, "display") && !s.haveDisplay) {
        s.haveDisplay = true;
        const char* rotate = attr(atts, "rotate");
        const char* type = attr(atts, "type");
        const char* w = attr(atts, "width");
        const char* h = attr(atts, "height");
        const char* refresh = attr(atts, "refresh");
        int rot = rotate ? readInt(rotate) : 0;
        s.g.vertical = rot == 90 || rot == 270 ? 1 : 0;
        s.g.horizontal = !s.g.vertical;
        s.g.vector = type && !std::strcmp(type, "vector") ? 1 : 0;
        s.g.resolution =
            std::to_string(w ? readInt(w) : 0) + "x" + std::to_string(h ? readInt(h) : 0);
        if (refresh) s.g.frequency = static_cast<int>(std::lround(std::atof(refresh)));
    } else if (!std::strcmp(el, "input")) {
        if (const char* p = attr(atts, "players")) s.g.players = readInt(p);
        if (const char* c = attr(atts, "coins")) {
            s.g.coins = readInt(c);
            if (s.g.coins > 0) s.g.kinds &= ~kKindNoCoin;
        }
    } else if (!std::strcmp(el, "control")) {
        const char* type = attr(atts, "type");
        if (tableControl(type)) s.g.kinds |= kKindTable; // whichever player's control it is
        if (s.haveControl) return;
        s.haveControl = true;
        const char* ways = attr(atts, "ways");
        std::string t = type ? type : "";
        if ((t == "joy" || t == "doublejoy") && ways && *ways) t += std::string(ways) + "way";
        s.g.control = t.substr(0, 32);
        if (const char* b = attr(atts, "buttons")) s.g.buttons = readInt(b);
    } else if (!std::strcmp(el, "driver")) {
        const char* status = attr(atts, "status");
        // most playable machines of today's MAME are "imperfect"
        s.g.statusGood =
            status && (!std::strcmp(status, "good") || !std::strcmp(status, "imperfect")) ? 1 : 0;
    }
}

void XMLCALL xmlEnd(void* data, const XML_Char* el) {
    XmlState& s = *static_cast<XmlState*>(data);
    s.capture = nullptr;
    s.ended = --s.depth == 0;
    if (!s.inMachine || (std::strcmp(el, "machine") && std::strcmp(el, "game"))) return;
    s.inMachine = false;
    if (s.skip) return;
    if (!s.cloneof.empty())
        s.g.parent = s.cloneof;
    else if (s.romof == "neogeo")
        s.g.parent = "NEOGEO";
    s.sink->game(s.g);
    ++s.count;
}

void XMLCALL xmlText(void* data, const XML_Char* text, int len) {
    XmlState& s = *static_cast<XmlState*>(data);
    if (!s.capture) return;
    size_t room = s.capture->size() < 255 ? 255 - s.capture->size() : 0;
    s.capture->append(text, std::min(static_cast<size_t>(len), room));
}

char tempDriveLetter() {
    return static_cast<char>('C' + std::clamp(settings.tempdrive, 0, 23));
}

} // namespace

void resetInfoListState() {
    spaceCheckFailed = false;
    resetTodaysMame();
}

void formatGameRecords(const GameInfo& in, std::string r[4]) {
    std::string name = upper(in.name), parent = upper(in.parent);
    // only the format separates: "{", "^" and NUL in a text are replaced
    auto field = [](std::string& out, View text) {
        appendRecordField(out, text);
        out += '{';
    };
    r[0].clear();
    r[0] += '^';
    field(r[0], name);
    field(r[0], in.description);
    field(r[0], parent);
    r[0] += '@';
    r[0] += static_cast<char>(0x20 | in.vertical | (in.statusGood << 1) | (in.vector << 2));
    r[1].clear();
    r[2].clear();
    if (!parent.empty()) {
        std::string& rec = parent == "NEOGEO" ? r[2] : r[1];
        rec += '^';
        if (&rec == &r[1]) field(rec, parent);
        field(rec, name);
    }
    std::string& info = r[3];
    info.clear();
    info += '^';
    field(info, name);
    info += '@';
    info += static_cast<char>(0x80 | in.statusGood | (in.vector << 1) | (in.horizontal << 2) |
                              ((in.buttons & 15) << 3));
    if (!appendByte(info, in.frequency) || !appendByte(info, in.players) ||
        !appendByte(info, in.coins) || !appendByte(info, in.colourDepth))
        return;
    info += '{';
    field(info, std::to_string(in.colours));
    for (const std::string* f : {&in.resolution, &in.control, &in.year, &in.manufacturer})
        field(info, *f);
}

long parseListInfo(dos::File* in, GameSink& sink, bool& banner, bool progress) {
    enum State { Name, Description, Year, Manufacturer, Video, Input, Driver, Done };
    banner = false;
    GameInfo g;
    bool pending = false;
    State state = Done;
    long games = 0, lines = 0;
    View raw;
    while (dos::fileGetLineView(in, raw)) {
        raw = raw.substr(0, 1022);
        if (++lines == 1 && raw.find("M.A.M.E") != View::npos) {
            banner = true;
            return 0;
        }
        if (progress && lines % 4000 == 0) {
            std::fputs(".", stdout);
            std::fflush(stdout);
        }
        size_t b = raw.find_first_not_of(" \t");
        View line = b == View::npos ? View() : raw.substr(b);
        if (startsWith(line, "game (")) {
            if (pending) {
                sink.game(g);
                ++games;
            }
            g = GameInfo();
            pending = true;
            state = Name;
            continue;
        }
        if (!pending) continue;
        if (startsWith(line, "romof")) g.parent = lineValue(line);
        switch (state) {
        case Name:
            if (startsWith(line, "name")) g.name = lineValue(line), state = Description;
            break;
        case Description:
            if (startsWith(line, "description")) g.description = lineValue(line), state = Year;
            break;
        case Year:
            if (startsWith(line, "year")) g.year = lineValue(line), state = Manufacturer;
            break;
        case Manufacturer:
            if (startsWith(line, "manufacturer")) g.manufacturer = lineValue(line), state = Video;
            break;
        case Video:
            if (startsWith(line, "video")) parseVideo(line, g), state = Input;
            break;
        case Input:
            if (startsWith(line, "input")) parseInput(line, g), state = Driver;
            break;
        case Driver:
            if (startsWith(line, "driver")) parseDriver(line, g), state = Done;
            break;
        case Done:
            break;
        }
    }
    if (pending) {
        sink.game(g);
        ++games;
    }
    return games;
}

namespace {

// A first parser reads what comes before the root element only to learn
// where the root's start tag ends and how the listing is encoded; the filter
// starts exactly there, and never on the document type.
struct Prolog {
    XML_Parser parser = nullptr;
    long rootEnd = -1;
    std::string encoding;
};

void XMLCALL prologDeclaration(void* data, const XML_Char*, const XML_Char* encoding, int) {
    static_cast<Prolog*>(data)->encoding = encoding ? encoding : "";
}

void XMLCALL prologRoot(void* data, const XML_Char*, const XML_Char**) {
    Prolog& p = *static_cast<Prolog*>(data);
    p.rootEnd = XML_GetCurrentByteIndex(p.parser) + XML_GetCurrentByteCount(p.parser);
    XML_StopParser(p.parser, XML_FALSE);
}

void noReparseDeferral(XML_Parser parser) {
#if XML_MAJOR_VERSION > 2 || (XML_MAJOR_VERSION == 2 && XML_MINOR_VERSION >= 6)
    XML_SetReparseDeferralEnabled(parser, XML_FALSE);
#else
    (void)parser;
#endif
}

// The filter reads bytes: only a listing plainly in UTF-8 (or ASCII) gets it.
bool plainlyUtf8(const char* s, size_t n, const std::string& encoding) {
    if (n == 0 || (s[0] != '<' && !blank(s[0]))) return false;   // a byte order mark, EBCDIC
    if (std::memchr(s, 0, std::min<size_t>(n, 4))) return false; // UTF-16 or UTF-32
    std::string e = upper(encoding);
    return e.empty() || e == "UTF-8" || e == "US-ASCII";
}

} // namespace

long parseListXml(dos::File* in, GameSink& sink, bool skipUnread) {
    XML_Parser parser = XML_ParserCreate(nullptr);
    if (!parser) return -1;
    XmlState state;
    state.sink = &sink;
    XML_SetUserData(parser, &state);
    XML_SetElementHandler(parser, xmlStart, xmlEnd);
    XML_SetCharacterDataHandler(parser, xmlText);
    UnreadFilter filter;
    Prolog prolog;
    if (skipUnread && (prolog.parser = XML_ParserCreate(nullptr))) {
        XML_SetUserData(prolog.parser, &prolog);
        XML_SetXmlDeclHandler(prolog.parser, prologDeclaration);
        XML_SetStartElementHandler(prolog.parser, prologRoot);
        noReparseDeferral(prolog.parser);
    }
    filter.off = true;
    bool scouting = prolog.parser != nullptr;
    // Large pieces, as they come; the prolog is held until its end is known.
    constexpr size_t kPiece = 1 << 20;
    constexpr size_t kLongestProlog = 1 << 20;
    std::vector<char> raw;
    size_t have = 0, scouted = 0;
    bool ok = true, last = false;
    while (ok && !last) {
        if (raw.size() < have + kPiece) raw.resize(have + kPiece);
        long n = dos::fileReadSome(raw.data() + have, kPiece, in);
        if (n < 0) {
            ok = false;
            break;
        }
        last = n == 0;
        have += static_cast<size_t>(n);
        const char* p = raw.data();
        const char* end = p + have;
        if (scouting) {
            bool going = XML_Parse(prolog.parser, p + scouted, static_cast<int>(have - scouted),
                                   last) != XML_STATUS_ERROR;
            scouted = have;
            if (prolog.rootEnd < 0 && going && !last && have <= kLongestProlog) continue;
            scouting = false;
            if (prolog.rootEnd >= 0 && plainlyUtf8(p, have, prolog.encoding)) {
                // expat reports the root's start tag on its '>', so this one
                // piece ends the prolog
                noReparseDeferral(parser);
                ok = XML_Parse(parser, p, static_cast<int>(prolog.rootEnd), XML_FALSE) !=
                     XML_STATUS_ERROR;
                if (!ok) break;
                p += prolog.rootEnd;
                filter.off = !state.rooted || state.ended;
            }
        }
        size_t size = static_cast<size_t>(end - p);
        char* out =
            static_cast<char*>(XML_GetBuffer(parser, static_cast<int>(std::max<size_t>(size, 1))));
        if (!out) {
            ok = false;
            break;
        }
        size_t outLen = 0;
        size_t used = filter.run(p, size, last, out, outLen);
        if (filter.bad) {
            ok = false; // not well formed: expat would stop here too
            break;
        }
        ok = XML_ParseBuffer(parser, static_cast<int>(outLen), last) != XML_STATUS_ERROR;
        if (ok && !last && state.ended) {
            // only what has come already counts once the root element has
            // ended: a process MAME left behind may hold the stream open
            ok = XML_Parse(parser, nullptr, 0, XML_TRUE) != XML_STATUS_ERROR;
            break;
        }
        // what is left is markup that goes on in the next piece
        std::memmove(raw.data(), p + used, size - used);
        have = size - used;
    }
    if (prolog.parser) XML_ParserFree(prolog.parser);
    XML_ParserFree(parser);
    return ok ? state.count : -1;
}

int generateInfoLists() {
    if (spaceCheckFailed) return 0;
    std::printf("\n---------------------------------\n");
    std::printf("Generating MAME information lists\n");
    std::printf("---------------------------------\n");
    char drive = tempDriveLetter();
    if (isYes(settings.skipspacecheck)) {
        dos::DiskSpace space;
        uint64_t free = 0;
        if (dos::diskFree(drive, space) == 0)
            free = space.availableClusters * space.bytesPerSector * space.sectorsPerCluster;
        if (free < kSpaceNeeded) {
            std::printf(
                "There is not enough space on your %c drive to store MAME's game list output\n",
                drive);
            std::printf("(approx) Space required - 6,500,000 bytes\n");
            std::printf("Space available - %llu bytes\n", static_cast<unsigned long long>(free));
            std::printf("NOTE: This space is only used for temprorary file storage\n");
            spaceCheckFailed = true;
            return 0;
        }
    }
    const EmulatorDef& m = emulators[kMameSlot];
    std::string exe = std::string(m.path) + m.infoExe;
    if (!dos::fileExists(exe.c_str())) return 0;
    char temp[16];
    std::snprintf(temp, sizeof temp, "%c:\\xl$.tmp", drive);
    std::string why;
    if (!dos::canWrite(temp, why)) {
        std::printf("Cannot write %s: %s\n", temp, why.c_str());
        logCannotWrite(temp, why);
        return 0;
    }
    std::string quoted = dos::quoteWord(exe);
    if (quoted.empty()) return 0; // a name no command line can hold
    auto runListing = [&](const char* option) {
        std::string here = dos::currentDirectory();
        dos::changeDirectory(m.path);
        dos::runCommand((quoted + " " + option + " >" + temp).c_str());
        dos::changeDirectory(here.c_str());
    };
    std::printf(".Getting information list from MAME\n");
    std::fflush(stdout);
    ListFiles lists;
    CategoryListWriter kinds;
    lists.also = &kinds;
    std::string stamp = listStamp();
    // Today's MAME answers "-listinfo" with an error: the same facts come with
    // "-listxml", read while MAME prints them, so that neither waits for a file
    // of hundreds of megabytes. A MAME known as today's is not asked
    // "-listinfo" first; one that does not know "-listxml" is asked after.
    auto listXml = [&]() -> long {
        if (!lists.open(stamp)) return -1;
        std::string here = dos::currentDirectory();
        dos::changeDirectory(m.path);
        dos::CommandProcess proc;
        dos::File* xml = dos::openCommandOutput((quoted + " -listxml").c_str(), proc);
        dos::changeDirectory(here.c_str());
        long n = xml ? parseListXml(xml, lists) : -1;
        dos::closeCommandOutput(xml, proc);
        if (n <= 0) {
            lists.discard();
            kinds.games.clear(); // what a failed listing gave counts for nothing
        }
        return n;
    };
    long games = 0;
    bool todays = false, configAsked = false;
    if (listXmlFirst()) {
        // its ROM and snapshot directories asked beside the listing, into the
        // temporary file: its answer is there when the listing has been read
        std::string here = dos::currentDirectory();
        dos::changeDirectory(m.path);
        dos::CommandProcess config;
        int started = dos::startCommand((quoted + " -showconfig >" + temp).c_str(), config);
        dos::changeDirectory(here.c_str());
        games = listXml();
        todays = games > 0;
        if (started == 1) dos::commandFinished(config, true);
        configAsked = todays && started >= 0;
    }
    if (games <= 0) {
        runListing("-listinfo");
        dos::File* in = dos::fileOpen(temp, "r");
        if (!in) return 0;
        if (!lists.open(stamp)) {
            dos::fileClose(in);
            lists.discard();
            dos::fileDelete(temp);
            return 0;
        }
        std::printf(".Proccessing List\n");
        bool banner = false;
        games = parseListInfo(in, lists, banner, true);
        dos::fileClose(in);
        if (banner) {
            // the banner gives lists of nothing but their stamp
            lists.commit();
            dos::fileDelete(temp);
            return 0;
        }
        if (games == 0) {
            lists.discard();
            games = listXml();
            todays = games > 0 && !mameHasConfigFile();
        }
    }
    dos::File* in = nullptr;
    std::string romDirs, snapshots, iniDirs;
    if (todays) {
        // its own ROM and snapshot directories, asked once with the lists
        if (!configAsked) runListing("-showconfig");
        in = dos::fileOpen(temp, "r");
        if (in) {
            romDirs = showConfigRomPath(in);
            dos::fileSeek(in, 0, SEEK_SET);
            snapshots = showConfigSnapshotDirectory(in);
            dos::fileSeek(in, 0, SEEK_SET);
            iniDirs = showConfigIniPath(in);
            dos::fileClose(in);
        }
    }
    dos::fileDelete(temp);
    if (games <= 0 || !lists.commit()) {
        lists.discard();
        return 0;
    }
    kinds.write(stamp, catverPlaces(iniDirs));
    // applied at once: the run that learns it uses it
    if (!mameHasConfigFile() && keepRomPathList(stamp, todays, romDirs, snapshots))
        applyTodaysMame();
    std::printf("\n");
    return 1;
}

void learnTodaysMame() {
    std::string dirs;
    if (learnFailed || mameHasConfigFile() || readRomPathList(dirs) != -1) return;
    if (!generateInfoLists()) learnFailed = true;
    applyTodaysMame();
}

void resetTodaysMame() {
    learnFailed = false;
}
