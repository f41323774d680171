/*
 * Asks the current emulator about one game's ROM and sample files and shows the answer in a
 * scrolling window over the menu. checkGameRoms runs the emulator's verify commands through
 * writeReport, which gathers their output and its own headings in a temporary file. That file
 * becomes display text in romCheck, the state the drawing and the key handler share. The line
 * count has to be set before the window's state is entered, since scrolling and the scroll bar are
 * worked out from it. registerRomCheckScreen ties the draw, scroll and close functions to that
 * state.
 */
#include "frontend/launch/romcheck.h"

#include "frontend/catalogue/catalogue.h"
#include "frontend/commands/commands.h"
#include "frontend/display/surface.h"
#include "frontend/display/textlayout.h"
#include "frontend/display/windows.h"
#include "frontend/emulators/emulators.h"
#include "frontend/input/keyboard.h"
#include "frontend/settings/log.h"
#include "frontend/settings/settings.h"
#include "frontend/sound/sound.h"
#include "frontend/state/browse.h"
#include "frontend/state/screens.h"
#include "platform/dos/dos.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

// Holds one report at a time: a new check replaces it, and a check that gives no report empties
// it.
RomCheckView romCheck;

namespace {

constexpr int kMain = 1; // the main font of drawText

// Both files lie outside the emulator's folder and are deleted when the check ends, whether or not
// a report was read.
constexpr const char* kReport = "c:\\x.tmp";
constexpr const char* kSampleReport = "c:\\y.tmp";
constexpr const char* kSeparator = "-----\n";

bool contains(const std::string& s, const char* what) {
    return s.find(what) != std::string::npos;
}

// The line of the emulator's answer. Today's MAME prints the messages of its
// libraries first ("unzip: ... couldn't find ECD" for a damaged archive), so
// the first line that gives a result is taken, else the first line.
std::string answerLine(const std::string& text) {
    // With "\r\n" line ends, the line stops at the "\r" and the search for "\n" then starts there,
    // so no empty line appears between two real ones. A last line without a line end is still
    // looked at.
    std::string first;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find_first_of("\r\n", at);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(at, end - at);
        if (at == 0) first = line;
        for (const char* word : {"romset", "sampleset", "not found", "NOT FOUND", "not supported",
                                 "No matching systems", "OK"})
            if (contains(line, word)) return line;
        at = text.find('\n', end);
        if (at == std::string::npos) break;
        ++at;
    }
    return first;
}

// The text is emptied first, so a failed read does not leave the caller with what an earlier read
// put there.
bool readReport(const char* file, std::string& text) {
    text.clear();
    return dos::readWholeFile(file, text);
}

// Rewrites the whole file with the new text at its end. The emulator's commands append to the same
// file with ">>", so the order of the calls in writeReport is the order of the report.
void appendReport(const std::string& text) {
    std::string now;
    readReport(kReport, now);
    dos::writeWholeFile(kReport, now + text, false);
}

// "EXE -OPTION GAME >>FILE" (or ">FILE") run at once; the game's name is one
// word of the command, whatever it holds.
void runCheck(const char* option, const std::string& game, const char* redirect, const char* file) {
    const EmulatorDef& e = currentEmulator();
    std::string exe = dos::quoteWord(e.exe), word = dos::quoteWord(game);
    if (exe.empty() || word.empty()) return;
    std::string command = exe + " " + option + " " + word + " " + redirect + file;
    runCommandDirectly(command.c_str(), 0);
}

// The answers of today's MAME and of the older ones.
bool saysNotSupported(const std::string& line) {
    return contains(line, "not supported") || contains(line, "No matching systems found");
}
bool saysNoSamples(const std::string& line) {
    return saysNotSupported(line) || contains(line, "not required");
}
bool saysGood(const std::string& line) {
    return contains(line, "OK") || contains(line, "is good") || contains(line, "is best available");
}

// The report file, as the steps of the check write it. False when it could
// not be read after the first command.
bool writeReport(const std::string& game) {
    // A report left from an earlier check must go first, as the command appends to the file and
    // the old answer would be read as this game's.
    dos::fileDelete(kReport);
    runCheck("-verifyroms", game, ">>", kReport);
    std::string report;
    if (!readReport(kReport, report)) return false;
    std::string line = answerLine(report);
    // Both spellings ask for the list of the ROMs, but the lower case one alone has the emulator's
    // text replaced by a short message.
    bool romList = contains(line, "not found") || contains(line, "NOT FOUND");
    bool samples = true;
    char text[160];
    if (contains(line, "not found")) {
        std::snprintf(text, sizeof text, "ROMS for %s not found!\n", game.c_str());
        dos::writeWholeFile(kReport, text, false);
    } else if (saysNotSupported(line)) {
        std::snprintf(text, sizeof text, "%s not supported!\n", game.c_str());
        dos::writeWholeFile(kReport, text, false);
        // A game the emulator does not know gets no sample check, so its report ends after the
        // separator.
        samples = false;
    }
    appendReport(kSeparator);
    bool sampleList = false;
    if (samples) {
        appendReport("Samples:\n");
        dos::fileDelete(kSampleReport);
        // The sample answer goes to a file of its own because one line of it is picked out, or
        // replaced, before it joins the report.
        runCheck("-verifysamples", game, ">", kSampleReport);
        std::string answer;
        readReport(kSampleReport, answer);
        std::string sample = answerLine(answer);
        // The list is wanted unless the answer says that the samples are good or that there are
        // none to check; an empty answer therefore gets the list too.
        sampleList = true;
        if (saysNoSamples(sample)) {
            std::snprintf(text, sizeof text, "%s Doesn't use Samples", game.c_str());
            sample = text;
            sampleList = false;
        } else if (saysGood(sample)) {
            sampleList = false;
        }
        appendReport(sample + "\n");
    }
    if (romList) {
        appendReport(kSeparator);
        runCheck("-listroms", game, ">>", kReport);
    }
    if (sampleList) {
        appendReport(kSeparator);
        appendReport("Sample List:\n");
        runCheck("-listsamples", game, ">>", kReport);
        appendReport(kSeparator);
    }
    return true;
}

int windowColumns() {
    return std::min(textGeometry.textCols, 49);
}
// Four rows are kept from the text for the window's frame and footer: 25 text rows give a page of
// 21 lines.
int pageLines() {
    return std::max(textGeometry.textRows - 4, 1);
}

// Counts the lines by wrapping the text with a practically endless page. The width must be the one
// drawRomCheckWindow draws with, or the scroll range no longer matches what is shown.
int countLines(const std::string& text) {
    return drawWrappedText(text.c_str(), 2, windowColumns() - 3, 1 << 30, 1, 0, true, false);
}

// Later tests win when several keys are down, so a page step beats a line step. The top line stays
// between 0 and the last full page: 50 lines with a page of 21 stop at 29, and a report shorter
// than a page does not move.
void scrollHandler() {
    const uint8_t* a = browse.actions;
    int step = 0;
    if (a[kdown] || a[k2down]) step = 1;
    if (a[kup] || a[k2up]) step = -1;
    if (a[kright] || a[k2right]) step = pageLines();
    if (a[kleft] || a[k2left]) step = -pageLines();
    int last = std::max(romCheck.lines - pageLines(), 0);
    romCheck.firstLine = std::clamp(romCheck.firstLine + step, 0, last);
}

void closeRomCheck() {
    returnFromWindow(kStateRomCheck);
}

} // namespace

// A line is also limited to its first 255 characters, the rest being dropped, not wrapped.
// "ab\r\ncd" gives "ab^cd^", as the "\r" cuts the first line; with a capacity of 5 the second line
// would need 6 bytes, so the result is "ab^".
std::string romReportText(const std::string& report, size_t capacity) {
    std::string out;
    size_t at = 0;
    while (at < report.size()) {
        size_t end = report.find('\n', at);
        if (end == std::string::npos) end = report.size();
        std::string line = report.substr(at, std::min<size_t>(end - at, 255));
        at = end + 1;
        size_t cut = 0;
        while (cut < line.size()) {
            unsigned char c = static_cast<unsigned char>(line[cut]);
            if (c < 32 || c > 126) break;
            ++cut;
        }
        line.resize(cut);
        if (out.size() + line.size() + 1 > capacity) break;
        out += line;
        out += '^';
    }
    return out;
}

bool checkGameRoms(const GameEntry& game) {
    // "-verifyroms -cc" would have MAME write its ini file
    if (game.name[0] == '-') {
        logMessage(0,
                   "No ROM check of %s: a game name beginning with - is an option to the emulator",
                   game.name);
        return false;
    }
    if (wholeNameLost(game)) {
        logMessage(0, "No ROM check of %s: its whole name is lost with %s", game.name,
                   wholeNamesFileName().c_str());
        return false;
    }
    // Nothing has been changed before this point, so the early returns have nothing to restore.
    // From here the current directory and the sound are altered, and both are put back before the
    // result is tested, so a failed check restores them as well.
    std::string before = dos::currentDirectory();
    const EmulatorDef& e = currentEmulator();
    dos::changeDirectory(e.path);
    stopSound();
    std::string name = gameName(game);
    bool read = writeReport(name);
    std::string report;
    if (read) read = readReport(kReport, report);
    dos::fileDelete(kReport);
    dos::fileDelete(kSampleReport);
    dos::changeDirectory(before.c_str());
    startSound();
    if (!read) {
        freeRomReport();
        logMessage(1, "ROM check of %s: no report", name.c_str());
        return false;
    }
    romCheck.gameName = name;
    romCheck.text = romReportText(report, kRomReportCapacity);
    logMessage(1, "ROM check of %s: %s", name.c_str(),
               romCheck.text.substr(0, romCheck.text.find('^')).c_str());
    romCheck.lines = countLines(romCheck.text);
    romCheck.firstLine = 0;
    return enterState(kStateRomCheck);
}

void drawRomCheckWindow() {
    static PopupWindow window;
    int w = windowColumns();
    setWindowRect(window, 0, 0, w, textGeometry.textRows, 0, 0);
    window.firstRowY = 0;
    window.pointerHandler = nullptr;
    registerWindow(window, &romCheck.firstLine, &romCheck.lines);
    char title[96];
    std::snprintf(title, sizeof title, "%s ROM Check", romCheck.gameName.c_str());
    drawWindow(window, currentScheme.windowColour, true, browse.opening, title);
    drawWrappedText(romCheck.text.c_str(), 2, w - 3, pageLines(), 1, romCheck.firstLine, false,
                    false);
    // The bar gets the number of possible top lines, not of text lines: 50 lines with a page of 21
    // make 30 positions, 0 to 29. It works on a copy of the top line.
    if (romCheck.lines > pageLines()) {
        int first = romCheck.firstLine;
        drawScrollBar(window, &first, std::max(romCheck.lines - pageLines() + 1, 1), 0);
    }
    drawTextCentred(textGeometry.textRows - 2, kFooterClose, 14, 0, w, true, 0, 0, kMain);
}

// Assigning a fresh view also sets the line count and the top line to 0, so they cannot point into
// a text that is gone.
void freeRomReport() {
    romCheck = RomCheckView();
}

void registerRomCheckScreen() {
    UiStateRow row{[] {
                       // the control menu stays drawn behind the report
                       if (stateIsBuilt(kStateControlMenu)) uiStates[kStateControlMenu].draw();
                       drawRomCheckWindow();
                   },
                   scrollHandler, closeRomCheck};
    row.overMainScreen = true;
    registerUiState(kStateRomCheck, row);
}
