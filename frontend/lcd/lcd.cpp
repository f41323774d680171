/*
 * Turns tagged text files into steps of bytes and pauses and plays them out of a serial port. A
 * request first records in lcdState what was asked for, then stops unless the settings want a
 * panel. Otherwise the file is opened first and the port only after it, so a missing file leaves
 * the port alone. sendFile then parses and sends one line before it reads the next, and closes the
 * file. The parser needs no port, so readLcdFile can hand the same steps to another user.
 */
#include "frontend/lcd/lcd.h"

#include "frontend/emulators/emulators.h"
#include "frontend/input/pump.h"
#include "frontend/settings/log.h"
#include "frontend/settings/settings.h"
#include "frontend/sound/sound.h"
#include "platform/dos/dos.h"
#include "platform/ports/serial.h"

#include <climits>

LcdState lcdState;

namespace {

constexpr int kLineRoom = 4096; // 4095 characters and the end
constexpr int kBases[4] = {0x3F8, 0x2F8, 0x3E8, 0x2E8};
// Kept across files, so a port that stays shut gives one log line until resetLcdPanel clears this.
bool portFailureLogged = false;

char upperAscii(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// Only the text is folded, so the prefix must be given in upper case.
bool startsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (upperAscii(text[i]) != prefix[i]) return false;
    return true;
}

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// A decimal number as C reads one: blanks, a sign, then its digits (the
// rest ignored). The digits are returned; `negative` tells the sign.
std::string_view decimalDigits(std::string_view t, bool& negative) {
    size_t i = 0;
    while (i < t.size() && isBlank(t[i]))
        ++i;
    negative = false;
    // One sign at most is stepped over: "--5" stops at the second sign and has no digits.
    if (i < t.size() && (t[i] == '-' || t[i] == '+')) negative = t[i++] == '-';
    size_t from = i;
    while (i < t.size() && t[i] >= '0' && t[i] <= '9')
        ++i;
    return t.substr(from, i - from);
}

// Such a number modulo 256, digit by digit, so that no length overflows.
uint8_t numberModulo256(std::string_view t) {
    bool negative;
    unsigned n = 0;
    // "300" runs 3, 30, 300 % 256 = 44, and "-1" becomes 255. Without digits the result is 0.
    for (char c : decimalDigits(t, negative))
        n = (n * 10 + static_cast<unsigned>(c - '0')) % 256;
    return static_cast<uint8_t>(negative ? (256 - n) % 256 : n);
}

// The same reading for a pause, which stops growing at the largest one.
int32_t pauseMilliseconds(std::string_view t) {
    bool negative;
    int64_t n = 0;
    // The cap is applied after each digit, so the next product by ten fits 64 bits easily.
    for (char c : decimalDigits(t, negative))
        n = std::min<int64_t>(n * 10 + (c - '0'), INT32_MAX);
    // A zero and a missing number look the same here: "PAUSE" and "PAUSE-0" both wait 500 ms.
    if (n == 0) return 500;
    return negative ? 0 : static_cast<int32_t>(n); // a time already passed
}

void addByte(std::vector<LcdStep>& steps, uint8_t byte) {
    LcdStep s;
    s.byte = byte;
    steps.push_back(s);
}

// The control byte of a character: upper-case it, less 64. A tag that ends
// before its character sends nothing.
void addControl(std::vector<LcdStep>& steps, std::string_view tag, size_t at) {
    // "CTRL-m" gives 'M', 77 - 64 = 13. A character below 64 wraps in the cast: '1' gives 49 - 64
    // = -15, sent as 241.
    if (at < tag.size()) addByte(steps, static_cast<uint8_t>(upperAscii(tag[at]) - 64));
}

// The tests match beginnings, so their order counts: with "CTRL" before "CTRL-", the hyphen would
// be taken as the control character. Whatever matches no word is read as a number, so an unknown
// word sends 0.
void addTag(std::vector<LcdStep>& steps, std::string_view tag) {
    if (startsWithNoCase(tag, "CTRL-")) {
        addControl(steps, tag, 5);
    } else if (startsWithNoCase(tag, "CTRL")) {
        addControl(steps, tag, 4);
    } else if (startsWithNoCase(tag, "CR")) {
        addByte(steps, 0x0D);
    } else if (startsWithNoCase(tag, "LF")) {
        addByte(steps, 0x0A);
    } else if (startsWithNoCase(tag, "PAUSE")) {
        LcdStep s;
        s.pause = true;
        // The hyphen after PAUSE is a separator and not a sign: "PAUSE-250" waits 250 ms, while
        // "PAUSE--250" is negative and waits 0.
        s.ms = pauseMilliseconds(tag.substr(startsWithNoCase(tag, "PAUSE-") ? 6 : 5));
        steps.push_back(s);
    } else {
        addByte(steps, numberModulo256(tag));
    }
}

void readLines(dos::File* f, const std::function<void(const std::vector<LcdStep>&)>& each) {
    char buffer[kLineRoom];
    // Reused for each line, so `each` must copy the steps it wants to keep.
    std::vector<LcdStep> steps;
    while (dos::fileGets(buffer, kLineRoom, f)) {
        std::string_view line(buffer);
        // Line ends of the file are never sent; a panel that needs them gets them from <CR> and
        // <LF> tags.
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
            line.remove_suffix(1);
        if (line.empty()) continue;
        steps.clear();
        readLcdLine(line, steps);
        each(steps);
    }
}

bool panelWanted() {
    return settings.lcdscreen == 1 && settings.lcdserialport != 0;
}

// Ports count from 1: port 2 reads entry 1, 0x2F8. The number must lie between 1 and 4.
int panelBase() {
    return kBases[usableLcdserialport() - 1];
}

bool nameChecked(const char* name) {
    if (lcdNameAllowed(name)) return true;
    logMessage(1, "LCD file name \"%s\" refused: it would leave its directory.", name);
    return false;
}

// The port of the panel, opened; a port that cannot be opened is logged
// once, and the file is not sent.
bool portReady(int base) {
    std::string why;
    if (ports::serialPresent(base, why)) return true;
    if (!portFailureLogged)
        logMessage(0, "LCD panel on COM%d: %s", usableLcdserialport(), why.c_str());
    portFailureLogged = true;
    return false;
}

void setUpPort(int base) {
    // While bit 7 of base + 3 is set, base and base + 1 take the speed divisor instead of data. It
    // must be cleared again before sendByte, or the text would change the speed.
    ports::serialOut(base + 3, ports::serialIn(base + 3) | 0x80);
    // 9600 baud gives 12: low byte 12, high byte 0.
    int divisor = 115200 / usableLcdbaud();
    ports::serialOut(base, divisor & 0xFF);
    ports::serialOut(base + 1, divisor >> 8);
    ports::serialOut(base + 3, ports::serialIn(base + 3) & 0x7F);
    ports::serialOut(base + 4, ports::serialIn(base + 4) | 0x03);
}

void sendByte(int base, uint8_t byte) {
    ports::serialOut(base, byte);
    // Waiting after the write, for the transmitter to be ready again, lets the next call write at
    // once.
    while (!(ports::serialIn(base + 5) & 0x20)) {
    }
}

// A pause starts once what was sent has reached the panel, and keeps the
// menu alive while it lasts.
void pause(int base, int32_t ms) {
    ports::serialDrain(base);
    int64_t start = dos::clockTicks();
    // Both sides are scaled to avoid a division: at 100 ticks a second, 500 ms wants 50000,
    // reached after 50 ticks.
    int64_t wanted = int64_t(ms) * usableTicks();
    while ((dos::clockTicks() - start) * 1000 < wanted) {
        // The result is ignored, so a key press does not cut the pause short.
        pumpInput();
        updateSound();
        dos::waitClockChange();
    }
}

// Takes over the file and closes it; callers close it themselves only when they give up earlier.
void sendFile(dos::File* f, int base, const char* what) {
    readLines(f, [base](const std::vector<LcdStep>& steps) {
        for (const LcdStep& s : steps) {
            if (s.pause)
                pause(base, s.ms);
            else
                sendByte(base, s.byte);
        }
    });
    dos::fileClose(f);
    ports::serialDrain(base);
    if (int dropped = ports::serialTakeDropped(base))
        logMessage(0, "LCD panel on COM%d took %d bytes of %s too slowly; they were dropped.",
                   usableLcdserialport(), dropped, what);
}

void showLogo() {
    const char* names[] = {currentEmulator().lcdlogo, emulators[0].lcdlogo, "tlv.lcd"};
    dos::File* f = nullptr;
    const char* used = nullptr;
    for (const char* name : names) {
        // An empty name is passed over before the check, and a refused one only moves the search
        // on to the next.
        if (!*name || !nameChecked(name)) continue;
        f = openOutsideFile(name, "rt", textFileBound);
        used = name;
        if (f) break;
    }
    if (!f) return;
    int base = panelBase();
    if (!portReady(base)) {
        dos::fileClose(f);
        return;
    }
    setUpPort(base);
    sendFile(f, base, used);
}

void showGame(const char* gameName) {
    if (!nameChecked(gameName)) return;
    std::string path = currentEmulator().lcddir;
    // "C:\LCD" and "C:\LCD\" lead to the same path; an empty directory gives "\name.lcd", in the
    // root.
    if (path.empty() || path.back() != '\\') path += '\\';
    path += gameName;
    path += ".lcd";
    dos::File* f = openOutsideFile(path.c_str(), "rt", textFileBound);
    if (!f) {
        logMessage(1, "Could not open LCD file \"%s\".", path.c_str());
        return;
    }
    int base = panelBase();
    if (!portReady(base)) {
        dos::fileClose(f);
        return;
    }
    setUpPort(base);
    logMessage(1, "Displaying LCD file \"%s\".", path.c_str());
    sendFile(f, base, path.c_str());
}

} // namespace

// Appends without clearing, so readLines empties the steps first. "A<<B<CR>" gives 65, '<', 66 and
// 13.
void readLcdLine(std::string_view line, std::vector<LcdStep>& steps) {
    for (size_t i = 0; i < line.size();) {
        char c = line[i];
        if (c != '<') {
            addByte(steps, static_cast<uint8_t>(c));
            ++i;
        } else if (i + 1 < line.size() && line[i + 1] == '<') {
            addByte(steps, '<');
            i += 2;
        } else if (size_t close = line.find('>', i + 1); close == std::string_view::npos) {
            // With no '>' left on the line the '<' is plain text, and reading goes on right after
            // it.
            addByte(steps, '<');
            ++i;
        } else {
            addTag(steps, line.substr(i + 1, close - i - 1));
            i = close + 1;
        }
    }
}

bool readLcdFile(const char* dosPath,
                 const std::function<void(const std::vector<LcdStep>&)>& each) {
    dos::File* f = openOutsideFile(dosPath, "rt", textFileBound);
    if (!f) return false;
    // An empty file still counts as read: `each` is just not called.
    readLines(f, each);
    dos::fileClose(f);
    return true;
}

bool lcdNameAllowed(std::string_view name) {
    // Two dots are refused anywhere, even in "a..b". An empty name passes.
    return name.find_first_of("\\/:") == std::string_view::npos &&
           name.find("..") == std::string_view::npos;
}

void showGameLcd(const char* gameName) {
    if (gameName) {
        lcdState.shown = LcdShown::Game;
        lcdState.file = gameName;
    } else {
        lcdState.shown = LcdShown::Logo;
        // This is the emulator's own name, even when showLogo falls back to another file.
        lcdState.file = currentEmulator().lcdlogo;
    }
    if (!panelWanted()) return;
    if (gameName)
        showGame(gameName);
    else
        showLogo();
}

void showShutdownLcd() {
    lcdState.shown = LcdShown::Shutdown;
    lcdState.file = settings.lcdshutdown;
    // The panel is tested first, so a refused name is logged only where a panel is wanted.
    if (!panelWanted() || !nameChecked(settings.lcdshutdown)) return;
    dos::File* f = openOutsideFile(settings.lcdshutdown, "rt", textFileBound);
    if (!f) return;
    int base = panelBase();
    if (!portReady(base)) {
        dos::fileClose(f);
        return;
    }
    setUpPort(base);
    logMessage(1, "Displaying LCD shutdown file.");
    sendFile(f, base, settings.lcdshutdown);
}

void resetLcdPanel() {
    ports::serialCloseAll();
    portFailureLogged = false;
}
