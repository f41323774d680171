/*
 * Keeps the play history of one emulator in memory and in its file, from the start of a game to
 * its return. A noted name becomes a counted start at the exit, saved with the game marked as
 * running; at the return the seconds go to that game and the mark is cleared. These steps share
 * one held history, which is read from disk only when none, or that of another file, is held.
 * Records must stay sorted by name with each name once: lookups are binary searches, and the
 * decoder refuses any other order.
 */
#include "frontend/catalogue/history.h"

#include "common/resident.h"
#include "frontend/emulators/emulators.h"
#include "frontend/settings/log.h"
#include "frontend/settings/settings.h"
#include "frontend/state/state.h"
#include "platform/dos/dos.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

namespace {

// The two forms of the file: the first held names of 16 bytes only.
struct HistoryForm {
    // Eight characters and the NUL of the literal; only the eight are compared and written.
    char magic[9];
    size_t header, record, name;
};
const HistoryForm kForms[] = {
    {"TLVHST02", kHistoryHeaderSize, kHistoryRecordSize, kHistoryNameSize},
    {"TLVHST01", kHistoryOldHeaderSize, kHistoryOldRecordSize, kHistoryOldNameSize},
};
// Writing uses this form only, and putName pads to kHistoryNameSize, so the first entry of kForms
// must stay the one with that name size.
const HistoryForm& kNow = kForms[0];

uint32_t get32(const unsigned char* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

void put32(std::string& out, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out += static_cast<char>((v >> (8 * i)) & 0xFF);
}

// At most 62 characters go into the 64 bytes, so at least two NULs end every name written.
void putName(std::string& out, const std::string& name) {
    std::string field = name.substr(0, kHistoryNameLength);
    field.resize(kHistoryNameSize, '\0');
    out += field;
}

// A name field of the file: up to its first NUL, NULs after it, and only
// what historyName keeps (a name the history would not write is damage).
bool readName(const unsigned char* p, size_t size, std::string& name) {
    // A field filled to its last byte has no NUL, so the length is bounded by the field size.
    size_t n = strnlen(reinterpret_cast<const char*>(p), size);
    name.assign(reinterpret_cast<const char*>(p), n);
    if (std::any_of(p + n, p + size, [](unsigned char c) { return c != 0; })) return false;
    // Empty is valid for the running game; decodeHistory itself refuses it for a record.
    if (name.empty()) return true;
    return historyName(name.c_str()) == name;
}

bool byName(const PlayRecord& a, const PlayRecord& b) {
    return std::strcmp(a.name, b.name) < 0;
}

// The key holds at most 62 characters, but the match is made against the whole name, so a longer
// name cut to fit finds nothing. An empty name finds nothing either, as no record has one. The
// pointer holds only until records are inserted or the history is replaced.
PlayRecord* findRecord(PlayHistory& h, const std::string& name) {
    PlayRecord key;
    std::snprintf(key.name, sizeof key.name, "%s", name.c_str());
    auto it = std::lower_bound(h.records.begin(), h.records.end(), key, byName);
    if (it == h.records.end() || name != it->name) return nullptr;
    return &*it;
}

// The history held, and whose it is (the emulator's file name).
PlayHistory held;
std::string heldFile;
bool heldLoaded = false;

// Set between notePlayerStart and recordNotedStart; empty means that no game was handed over.
std::string notedStart;

// The number of seconds of the last run as the resident helper saw it; -1
// when it saw none.
long playedSeconds() {
    return residentPlayedSeconds();
}

} // namespace

std::string historyName(const char* name) {
    std::string out;
    for (const char* p = name; *p; ++p) {
        unsigned char c = static_cast<unsigned char>(*p);
        if (!std::isalnum(c) && !std::strchr("_-.$~%'@`!(){}^#&", c)) return "";
        // Too long a name is refused, not cut: two games alike in their first 62 characters would
        // otherwise share a record.
        if (out.size() >= static_cast<size_t>(kHistoryNameLength)) return "";
        out += static_cast<char>(std::toupper(c));
    }
    return out;
}

bool decodeHistory(const std::string& bytes, PlayHistory& h) {
    h = PlayHistory();
    const HistoryForm* form = nullptr;
    for (const HistoryForm& f : kForms)
        if (bytes.size() >= f.header && std::memcmp(bytes.data(), f.magic, 8) == 0) form = &f;
    if (!form) return false;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(bytes.data());
    uint32_t count = get32(p + 8);
    // The size must match exactly: two records take 80 + 2 * 80 = 240 bytes now and 32 + 2 * 32 =
    // 96 in the first form. The limit on the count is tested first, which keeps the product small.
    if (count > kMaxHistoryRecords || bytes.size() != form->header + size_t(count) * form->record)
        return false;
    // Filled apart and moved into h only at the end, so damage in a late record leaves h empty and
    // not half read.
    PlayHistory read;
    read.nextStart = get32(p + 12);
    // The name starts at byte 16 in both forms; only its size differs.
    if (!readName(p + 16, form->name, read.running)) return false;
    read.records.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        const unsigned char* r = p + form->header + static_cast<size_t>(i) * form->record;
        std::string name;
        if (!readName(r, form->name, name) || name.empty()) return false;
        PlayRecord rec;
        // readName accepts at most 62 characters here, so the copy fits and the zeroed array keeps
        // its closing NUL.
        std::memcpy(rec.name, name.c_str(), name.size());
        const unsigned char* v = r + form->name;
        rec.starts = get32(v);
        rec.seconds = get32(v + 4);
        rec.lastStart = get32(v + 8);
        rec.year = static_cast<uint16_t>(v[12] | v[13] << 8);
        rec.month = v[14];
        rec.day = v[15];
        // sorted and each name once, as written: anything else is damage
        if (!read.records.empty() && !byName(read.records.back(), rec)) return false;
        read.records.push_back(rec);
    }
    h = std::move(read);
    return true;
}

std::string encodeHistory(const PlayHistory& h) {
    std::string out(kNow.magic, 8);
    put32(out, static_cast<uint32_t>(h.records.size()));
    put32(out, h.nextStart);
    putName(out, h.running);
    for (const PlayRecord& r : h.records) {
        putName(out, r.name);
        put32(out, r.starts);
        put32(out, r.seconds);
        put32(out, r.lastStart);
        out += static_cast<char>(r.year & 0xFF);
        out += static_cast<char>(r.year >> 8);
        out += static_cast<char>(r.month);
        out += static_cast<char>(r.day);
    }
    return out;
}

const PlayRecord* findPlayRecord(const PlayHistory& h, const char* name) {
    return findRecord(const_cast<PlayHistory&>(h), historyName(name));
}

void addPlayStart(PlayHistory& h, const char* name, int year, int month, int day) {
    std::string key = historyName(name);
    if (key.empty()) return;
    PlayRecord* r = findRecord(h, key);
    if (!r) {
        // A full history drops a new game before anything is changed, the running game included;
        // known games still count.
        if (h.records.size() >= kMaxHistoryRecords) return;
        PlayRecord fresh;
        std::memcpy(fresh.name, key.c_str(), key.size());
        // Inserted at its sorted place, which keeps the binary search valid; the insertion may
        // move the records, so r is taken from its result.
        auto at = std::lower_bound(h.records.begin(), h.records.end(), fresh, byName);
        r = &*h.records.insert(at, fresh);
    }
    if (r->starts < UINT32_MAX) ++r->starts;
    // The start takes the current number before the counter moves on: the first start in a new
    // history gets 1, the next 2. Views sort by this number, not by the date, so a wrong clock
    // does not disturb them.
    r->lastStart = h.nextStart;
    if (h.nextStart < UINT32_MAX) ++h.nextStart;
    r->year = static_cast<uint16_t>(std::clamp(year, 0, 65535));
    r->month = static_cast<uint8_t>(std::clamp(month, 0, 12));
    r->day = static_cast<uint8_t>(std::clamp(day, 0, 31));
    h.running = key;
}

void addPlaySeconds(PlayHistory& h, const char* name, uint32_t seconds) {
    PlayRecord* r = findRecord(h, historyName(name));
    if (!r) return;
    // Tested by subtraction because the sum could wrap: with 4294967290 held and 10 to add, only 5
    // fit, so the total stays at the maximum.
    r->seconds = seconds > UINT32_MAX - r->seconds ? UINT32_MAX : r->seconds + seconds;
}

std::string playedLine(const PlayRecord& r, int dateformat) {
    // Whole minutes only: 7384 seconds are 123 minutes, shown as 2:03.
    unsigned minutes = r.seconds / 60;
    int first = r.month, second = r.day;
    if (dateformat != 0) std::swap(first, second);
    char line[96];
    std::snprintf(line, sizeof line, "Played: %u %s, %u:%02u, last %02d/%02d/%04d", r.starts,
                  r.starts == 1 ? "time" : "times", minutes / 60, minutes % 60, first, second,
                  static_cast<int>(r.year));
    return line;
}

std::vector<std::string> historyOrder(const PlayHistory& h, int order, int games) {
    std::vector<const PlayRecord*> picked;
    // A game started but never credited with seconds is in the recent view only.
    for (const PlayRecord& r : h.records)
        if (order == kMostPlayed ? r.seconds > 0 : r.starts > 0) picked.push_back(&r);
    auto most = [](const PlayRecord* a, const PlayRecord* b) {
        if (a->seconds != b->seconds) return a->seconds > b->seconds;
        if (a->starts != b->starts) return a->starts > b->starts;
        return std::strcmp(a->name, b->name) < 0;
    };
    auto recent = [](const PlayRecord* a, const PlayRecord* b) {
        return a->lastStart > b->lastStart;
    };
    // A negative limit counts as 0, and only the first n places are sorted, as no others are
    // returned.
    size_t n = std::min(picked.size(), static_cast<size_t>(std::max(games, 0)));
    if (order == kMostPlayed)
        std::partial_sort(picked.begin(), picked.begin() + n, picked.end(), most);
    else
        std::partial_sort(picked.begin(), picked.begin() + n, picked.end(), recent);
    std::vector<std::string> names;
    for (size_t i = 0; i < n; ++i)
        names.push_back(picked[i]->name);
    return names;
}

std::string historyFileName() {
    return std::string(startDirectory) + currentEmulator().name + ".hst";
}

PlayHistory& currentPlayHistory() {
    std::string file = historyFileName();
    if (heldLoaded && file == heldFile) return held;
    // Set before the file is read, so a missing file is looked for once and not at every call.
    heldFile = file;
    heldLoaded = true;
    held = PlayHistory();
    // a file too large to be ours is read as nothing and kept aside
    std::string bytes;
    if (!readOutsideFile(file.c_str(), bytes, kMaxHistoryFile) && !dos::isRegularFile(file.c_str()))
        return held;
    if (!decodeHistory(bytes, held)) {
        // kept aside for the owner: the next write would replace it
        std::string aside = file.substr(0, file.size() - 1) + "d";
        // The last letter of the name changes, "x.hst" to "x.hsd"; an earlier file of that name
        // gives way to the newest.
        dos::fileDelete(aside.c_str());
        if (dos::fileRename(file.c_str(), aside.c_str()) == 0)
            logMessage(0, "The play history %s is damaged: kept as %s, it starts again",
                       file.c_str(), aside.c_str());
        else
            logMessage(0, "The play history %s is damaged: it starts again", file.c_str());
    }
    return held;
}

int savePlayHistory() {
    // This call also brings heldFile up to date, so the path written below belongs to the history
    // encoded.
    PlayHistory& h = currentPlayHistory();
    int r = dos::writeWholeFile(heldFile.c_str(), encodeHistory(h), false);
    if (r != 0) logCannotWrite(heldFile.c_str(), dos::lastErrorText());
    return r == 0 ? 0 : -1;
}

// A start noted but not yet recorded is lost too.
void forgetPlayHistory() {
    held = PlayHistory();
    heldFile.clear();
    heldLoaded = false;
    notedStart.clear();
}

void notePlayerStart(const char* name) {
    notedStart = name ? name : "";
}

void recordNotedStart() {
    if (notedStart.empty()) {
        // the shell or the jukebox: a game a power cut left running is not
        // the one that comes back
        PlayHistory& h = currentPlayHistory();
        if (h.running.empty()) return;
        h.running.clear();
        savePlayHistory();
        return;
    }
    dos::Date d;
    dos::getDate(d);
    addPlayStart(currentPlayHistory(), notedStart.c_str(), d.year, d.month, d.day);
    // Call this once per exit: a second call would find no noted start and clear the running game
    // just saved.
    notedStart.clear();
    savePlayHistory();
}

void recordReturn(bool jukebox, const char* returnText) {
    long seconds = playedSeconds();
    if (jukebox) {
        logMessage(0, "JukeBox played %s for %ld seconds", returnText, seconds < 0 ? 0 : seconds);
        return;
    }
    PlayHistory& h = currentPlayHistory();
    if (h.running.empty()) return;
    // Copied because running is cleared before the name is last used, for the log.
    std::string game = h.running;
    // a run the helper did not see come back counts as started only
    if (seconds > 0) addPlaySeconds(h, game.c_str(), static_cast<uint32_t>(seconds));
    // Cleared and saved even when no seconds were seen, so a later return cannot credit this run
    // again.
    h.running.clear();
    savePlayHistory();
    if (const PlayRecord* r = findPlayRecord(h, game.c_str()))
        logMessage(1, "Play history %s: %u starts, %u seconds", game.c_str(), r->starts,
                   r->seconds);
}
