/*
 * Builds an emulator's command line for one game, hands it to a resident extension and, after the
 * run, reads what the emulator printed. launchGame does not run the program itself: it enters the
 * program's directory, makes its checks, composes the command and writes the command block, and
 * its result tells the caller whether to exit for the run. checkRunResult belongs to the start
 * that follows and judges the run by the output file named in the command. The option table and
 * the catalogue are shared with the rest of the program, so cabinet options are put into the table
 * only while the option file is written.
 */
#include "frontend/launch/launch.h"
#include "common/text.h"

#include "common/command_block.h"
#include "common/resident.h"
#include "frontend/catalogue/catalogue.h"
#include "frontend/display/surface.h"
#include "frontend/display/windows.h"
#include "frontend/emulators/emulators.h"
#include "frontend/emulators/options.h"
#include "frontend/lcd/lcd.h"
#include "frontend/settings/log.h"
#include "frontend/settings/settings.h"
#include "frontend/sound/sound.h"
#include "platform/dos/dos.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdio>
#include <cstring>
#include <vector>

using namespace txt;

// Emptied at the start of each launchGame, so after a refusal it holds only what had been composed
// by then.
LaunchTexts lastLaunch;

namespace {

// The cabinet options "@key,value%key,value": entries for this launch only.
// One of a key already declared takes its place; the table never grows past
// its 65 entries.
void addCabinetOptions(const char* list) {
    // The first character is skipped unseen: the caller has to make sure that it is the '@'.
    std::string items = list + 1;
    size_t i = 0;
    // "@a,1%b,2" yields a = 1, then b = 2. A '%' at the end gives one more empty item, which the
    // test for an empty key drops.
    while (i <= items.size()) {
        size_t j = items.find('%', i);
        if (j == std::string::npos) j = items.size();
        std::string item = items.substr(i, j - i);
        i = j + 1;
        if (!item.empty() && item[0] == '@') item.erase(0, 1);
        // Without a comma the position is npos, so the whole item becomes the key and the value
        // stays empty.
        size_t comma = item.find(',');
        std::string key = trim(item.substr(0, comma)).substr(0, 31);
        std::string value =
            comma == std::string::npos ? "" : trim(item.substr(comma + 1)).substr(0, 127);
        if (key.empty()) continue;
        int at = -1;
        for (int k = 0; k < optionCount && at < 0; ++k)
            if (equalNoCase(options[k].key, key.c_str())) at = k;
        if (at < 0) {
            // A full table refuses only new keys; the loop goes on because a later item may still
            // replace an entry that exists.
            if (optionCount >= kMaxOptions) continue;
            at = optionCount++;
        }
        OptionEntry& o = options[at];
        // Cleared whole, so that nothing of a replaced entry, such as its limits, survives beside
        // the new value.
        std::memset(&o, 0, sizeof o);
        std::snprintf(o.key, sizeof o.key, "%s", key.c_str());
        std::snprintf(o.text, sizeof o.text, "%s", value.c_str());
        std::snprintf(o.valueText, sizeof o.valueText, "%s", value.c_str());
        o.type = 3;
        // Text that does not begin with a number gives 0 here; the text itself is kept in the two
        // fields above.
        o.value = static_cast<int16_t>(std::atoi(value.c_str()));
    }
}

// "c:\\games\\" is entered as "c:\\games"; a drive's root keeps its "\\" (a bare
// "c:" would be the drive's last directory).
std::string withoutTrailingSlash(std::string dir) {
    bool root = dir.size() == 3 && dir[1] == ':';
    if (dir.size() > 1 && dir.back() == '\\' && !root) dir.pop_back();
    return dir;
}

// launchGame writes this name into the command and checkRunResult reads and deletes the file, so
// both must take it from here.
std::string redirectFile(const EmulatorDef& e) {
    return e.lowlevelredir == 1 ? "c:\\m.tmp" : "c:\\m$.tmp";
}

// The text of a line up to its first character outside 32 to 126.
std::string printable(const std::string& s, size_t max) {
    std::string out;
    for (char c : s) {
        unsigned char u = static_cast<unsigned char>(c);
        if (u < 32 || u > 126 || out.size() >= max) break;
        out += c;
    }
    return out;
}

// Today's MAME ends a good run with "Average speed:" where old ones wrote
// "Average FPS:".
size_t frameRateAt(const std::string& line) {
    size_t a = line.find("Average FPS:");
    return a != std::string::npos ? a : line.find("Average speed:");
}

// Lines of text, each cut to 1022 characters, a CR before its LF dropped.
void splitLines(const std::string& text, std::vector<std::string>& lines) {
    // A last line without a line end is kept, and a line end at the very end of the text adds no
    // empty line.
    size_t at = 0;
    while (at < text.size()) {
        size_t nl = text.find('\n', at);
        size_t end = nl == std::string::npos ? text.size() : nl;
        // For "ab\r\n" end is 3 and cut is 2, which leaves "ab". The test end > at keeps an empty
        // line from looking back at the character before it.
        size_t cut = end > at && text[end - 1] == '\r' ? end - 1 : end;
        lines.push_back(text.substr(at, std::min<size_t>(cut - at, 1022)));
        at = end + 1;
    }
}

// The run's own output, whatever the emulator printed: its first and its
// last megabyte (the result line comes last), never waiting on a FIFO.
// False when there is no such file to read.
bool readRunOutput(const char* file, std::vector<std::string>& lines) {
    constexpr long kEnd = dos::kMegabyte;
    // Opened without a size limit because the length is dealt with below, where a long file is
    // read only in part.
    dos::File* f = openOutsideFile(file, "rb", LONG_MAX);
    if (!f) return false;
    long length = dos::fileLength(f);
    // The clamp turns a negative length into an empty buffer and caps the first read at two
    // megabytes. The resize after it keeps only the bytes that were really read.
    std::string head(static_cast<size_t>(std::clamp(length, 0L, 2 * kEnd)), '\0');
    head.resize(dos::fileRead(head.data(), 1, head.size(), f));
    if (length <= 2 * kEnd) {
        splitLines(head, lines);
    } else {
        head.resize(std::min<size_t>(head.size(), kEnd));
        // For a file of five megabytes, the first megabyte is kept, the next three are skipped and
        // the read resumes at four. If the seek fails, the head alone is used.
        std::string tail(static_cast<size_t>(kEnd), '\0');
        if (dos::fileSeek(f, length - kEnd, SEEK_SET) == 0)
            tail.resize(dos::fileRead(tail.data(), 1, tail.size(), f));
        else
            tail.clear();
        // the tail's first line began before it
        size_t nl = tail.find('\n');
        // A tail with no line end in it is dropped whole, since it would be a piece from the
        // middle of a line.
        tail.erase(0, nl == std::string::npos ? tail.size() : nl + 1);
        splitLines(head, lines);
        splitLines(tail, lines);
    }
    dos::fileClose(f);
    return true;
}

} // namespace

void splitTitle(const char* description, int cols, std::string& title, std::string& subtitle) {
    std::string d = description;
    size_t colon = d.find(':');
    // Seven columns are held back, so 40 columns leave 33 for text; the lower limit of 1 keeps the
    // width usable on a very narrow screen.
    int width = std::max(cols - 7, 1);
    title = d.substr(0, colon).substr(0, width);
    subtitle.clear();
    if (colon == std::string::npos) return;
    std::string sub = trimRight(d.substr(colon + 1));
    if (static_cast<int>(sub.size()) > width) {
        // only the end that fits, starting at the beginning of a word
        size_t from = sub.size() - width;
        // With a width of 8, "abc defgh ijkl" starts at position 6, inside "defgh", and moves on
        // to 10, which gives "ijkl". If the last word alone is wider than the width, the subtitle
        // ends up empty.
        while (from < sub.size() && from > 0 && sub[from - 1] != ' ')
            ++from;
        sub = sub.substr(from);
    }
    subtitle = sub;
}

CommandBlockValues commandBlockValues() {
    const EmulatorDef& e = currentEmulator();
    CommandBlockValues v;
    v.logging = settings.logging;
    v.start12esc = isYes(settings.start12esc);
    v.shifton = isYes(settings.shifton);
    v.skipnag = isYes(settings.skipnag);
    v.shiftkey = settings.shiftkey;
    v.coinScan = settings.keys[kcoin1];
    // The order is fixed: the loop uses the same index for e.shift, so a button and its shift
    // value must stay at the same place.
    const KeyAction buttons[6] = {kp1butt1, kp1butt2, kp1butt3, kp2butt1, kp2butt2, kp2butt3};
    for (int i = 0; i < 6; ++i) {
        v.playerButtons[i] = settings.keys[buttons[i]];
        v.shift[i] = e.shift[i];
    }
    v.emulatorName = e.name;
    v.isMame = currentSlot() == kMameSlot;
    v.noremap = e.noremap != 0;
    v.remaptype = e.remaptype;
    v.remapdelay = e.remapdelay;
    return v;
}

// Screen first, then directory and program, the refusals, the option file, the command line and
// last the command block. A refusal returns before the block is written, and once the directory
// has been changed it also puts that back.
LaunchResult launchGame(int index, int count, bool jukebox, bool autoStart) {
    EmulatorDef& e = currentEmulator();
    bool mame = currentSlot() == kMameSlot;
    lastLaunch = LaunchTexts();
    if (count <= 0) {
        showErrorWindow("No Games Found", "");
        return kLaunchNothing;
    }
    // The index must fit both the count passed in and the catalogue, as it is used directly on the
    // latter. Unlike an empty list, a bad index or a disabled game returns without a window.
    if (index < 0 || index >= count || index >= static_cast<int>(gameCatalogue.size()))
        return kLaunchNothing;
    GameEntry& g = gameCatalogue[index];
    if (gameClass(g) == kClassDisabled) return kLaunchNothing;

    std::string name = gameName(g); // whole: as MAME knows the set
    splitTitle(g.description, textGeometry.textCols, lastLaunch.title, lastLaunch.subtitle);
    const std::string& title = lastLaunch.title;
    int width = 18;
    width = std::max(width, static_cast<int>(lastLaunch.subtitle.size()));
    width = std::max(width, static_cast<int>(title.size()));
    lastLaunch.windowWidth = width;

    if (isYes(settings.uselastshot))
        showGameScreenShot(index, usableOption(settings.altssonrun, kBaseAltShot, 3));
    prepareScreenForWindow();
    bool window = isYes(settings.showrundialog);
    if (window)
        showRunningWindow(title.c_str(), lastLaunch.subtitle.c_str(), width,
                          lastLaunch.subtitle.empty() ? 0 : 2);
    if (window || !autoStart) presentScreen();

    char remaps[512];
    gameRemapList(index, remaps);
    lastLaunch.remapList = remaps;

    std::string before = dos::currentDirectory();
    std::string exe, runDirectory;
    if (e.virtualemu == 1) {
        // Here the game is itself the program: its name takes the ending of the file pattern, so
        // "game" with "*.exe" becomes "game.exe".
        std::string pattern = e.filepattern;
        size_t dot = pattern.find('.');
        exe = name + (dot == std::string::npos ? "" : pattern.substr(dot));
        std::string ids = e.rompathid;
        size_t i = 0;
        // The first rompathid directory that holds the program wins. dir and exe are joined as
        // they stand, so an entry has to bring its own trailing backslash to be found.
        while (i <= ids.size() && runDirectory.empty()) {
            size_t j = ids.find(';', i);
            if (j == std::string::npos) j = ids.size();
            std::string dir = trim(ids.substr(i, j - i));
            i = j + 1;
            if (dir.empty() || !dos::fileExists((dir + exe).c_str())) continue;
            runDirectory = dir;
            runDirectory = withoutTrailingSlash(runDirectory);
        }
        // Found nowhere: the emulator's path is used, and the test for the program below decides
        // whether there is anything to run.
        if (runDirectory.empty()) {
            runDirectory = e.path;
            runDirectory = withoutTrailingSlash(runDirectory);
        }
        dos::changeDirectory(runDirectory.c_str());
    } else {
        dos::changeDirectory(e.path);
        exe = e.exe;
        for (int i = 0; i < optionCount; ++i) {
            OptionEntry& o = options[i];
            // An option called "exe" picks another program of the same emulator once its value
            // differs from its minimum; at the minimum, e.exe stays.
            if (equalNoCase(o.key, "exe") && o.value != o.min)
                exe = std::string(optionText(o.value)) + ".exe";
            // Written before the table is saved further down, so these two values stay in it after
            // the launch, unlike the cabinet options.
            if (isYes(settings.easycenter) && mame) {
                if (equalNoCase(o.key, "centerx")) o.value = static_cast<int16_t>(settings.centerx);
                if (equalNoCase(o.key, "centery")) o.value = static_cast<int16_t>(settings.centery);
            }
        }
    }
    // exe is looked up relative to the current directory, so this test must follow the
    // changeDirectory above.
    if (!dos::fileExists(exe.c_str())) {
        std::string a = std::string("Emulator ") + e.name + " not found", b = "FileName - " + exe;
        showErrorWindow(a.c_str(), b.c_str());
        dos::changeDirectory(before.c_str());
        return kLaunchNoProgram;
    }
    // a double quote cannot be written in a command line: refused, never run as something else
    bool gameArgument = !(e.singlegame[0] || e.virtualemu == 1);
    // rompath goes in front of the name without a separator, and only the name is put into lower
    // case.
    std::string argument = std::string(e.rompath) + (e.lowercase == 1 ? lower(name) : name);
    std::string quotedExe = dos::quoteWord(exe);
    std::string quotedArgument = gameArgument ? dos::quoteWord(argument) : "";
    // a name from a file beginning with "-" would reach the emulator as an option
    if (gameArgument && name[0] == '-') {
        showErrorWindow("Name begins with -", name.c_str());
        logMessage(0, "Not started: %s: a game name beginning with - is an option to the emulator",
                   name.c_str());
        dos::changeDirectory(before.c_str());
        return kLaunchNoProgram;
    }
    if (gameArgument && wholeNameLost(g)) {
        showErrorWindow("Name lost: rescan games", name.c_str());
        logMessage(0, "Not started: %s: its whole name is lost with %s; a rescan finds it again",
                   name.c_str(), wholeNamesFileName().c_str());
        dos::changeDirectory(before.c_str());
        return kLaunchNoProgram;
    }
    // quoteWord returns an empty word for text it cannot quote. quotedArgument is also empty when
    // no game is passed, which is why gameArgument is tested with it.
    if (quotedExe.empty() || (gameArgument && quotedArgument.empty())) {
        std::string b = quotedExe.empty() ? exe : argument;
        showErrorWindow("Name holds a \" character", b.c_str());
        dos::changeDirectory(before.c_str());
        return kLaunchNoProgram;
    }
    // the launcher redirects the run into its output file: where that cannot
    // be made, the emulator would never start and the failure look like a run
    std::string why;
    // A redirect of 0 means that the output is captured; with other values no file is made and
    // none needs to be writable.
    if (e.redirect == 0 && !dos::canWrite(redirectFile(e).c_str(), why)) {
        std::string a = "Cannot write " + redirectFile(e);
        showErrorWindow(a.c_str(), why.c_str());
        logMessage(0, "%s: %s", a.c_str(), why.c_str());
        dos::changeDirectory(before.c_str());
        return kLaunchCannotWrite;
    }
    if (!jukebox && !autoStart) playSoundEffect(kSoundGame);

    // cabinet options and the option file, for this launch only
    std::vector<OptionEntry> saved(options, options + optionCount);
    // The count is kept beside the entries because addCabinetOptions can add to the table as well
    // as overwrite it.
    int savedCount = optionCount;
    // incabinetopts has two forms: with a leading '@' it is a list for the option file, and
    // otherwise it is plain text that goes on the command line further down.
    bool cabinet = settings.incabinet != 0 && e.incabinetopts[0] == '@';
    if (cabinet) addCabinetOptions(e.incabinetopts);
    std::string fil;
    if ((cabinet && optionCount > 0) || e.writetoini != 0) {
        // without an option file there is no text and no $fil$ line
        if (writeOptionFile(true)) fil = optionFileName();
    }
    // Restored as soon as the file is written, so all that follows, appendOptionArguments
    // included, works with the table as it was before the cabinet options.
    std::copy(saved.begin(), saved.end(), options);
    optionCount = savedCount;
    if (!fil.empty()) lastLaunch.filLine = "$fil$" + fil + "!blah";

    std::string command;
    if (!gameArgument) {
        command = quotedExe;
    } else {
        if (e.lowercase == 1) {
            // g refers to the catalogue entry itself, so the entry keeps the lower-case extension
            // after the launch.
            std::string ext = lower(g.extension);
            std::snprintf(g.extension, sizeof g.extension, "%s", ext.c_str());
        }
        command = quotedExe + " ";
        if (e.gameprefix[0]) command += std::string(e.gameprefix) + " ";
        command += quotedArgument;
        if (e.useextension == 1) command += std::string(".") + g.extension;
        if (e.needzipext == 1 && (g.kind & 2)) command += ".zip";
    }
    if (settings.incabinet != 0 && e.incabinetopts[0] != '@')
        command += std::string(" ") + e.incabinetopts;
    appendFlagOptions(command, mame, name.c_str());
    command = trimRight(command + " " + e.defaultoptions);
    if (e.supportsrot == 1) {
        // The three classes exclude one another, so at most one rotation switch is added, and
        // games of other classes get none.
        int c = gameClass(g);
        if (c == kClassRight) command += std::string(" ") + e.rotright;
        if (c == kClassLeft) command += std::string(" ") + e.rotleft;
        if (c == kClassNoRotate) command += std::string(" ") + e.norot;
    }
    if (e.optionsasargs == 1) appendOptionArguments(command);
    // the launcher reads 1023 characters: the redirection must fit whole after the cut
    std::string redirection = e.redirect == 0 ? " > " + redirectFile(e) : "";
    // " > c:\m$.tmp" is 12 characters, which leaves 1011 for the command. What is cut comes off
    // the end, from the options added last, and never from the file name.
    if (command.size() > 1023 - redirection.size()) command.resize(1023 - redirection.size());

    // This form with the directory is for the log, the screen and lastLaunch. The command handed
    // over goes without it, because the current directory is already the program's.
    std::string full =
        e.virtualemu == 1 ? runDirectory + "\\" + command : std::string(e.path) + command;
    showGameLcd(name.c_str());
    logMessage(1, "Running - %s", full.c_str());
    if (isYes(settings.showcommand)) showCommandText(full.c_str());
    command += redirection;
    lastLaunch.command = command;
    lastLaunch.fullCommand = full;

    residentCall('m', e.blocktext);
    residentCall('g', mame ? 1 : 0);
    residentCall('l', e.modexdelay);
    char ts[32];
    // The sign of logging picks the form: a readable line above zero, fields parted by '|' below
    // zero, and neither at zero.
    if (settings.logging > 0)
        logMessage(0, ">>Start Game<< Emu:%s Game:%s ::%s", e.name, title.c_str(), timestamp(ts));
    else if (settings.logging < 0)
        logMessage(-2, "S|%s|%s|%s", e.name, title.c_str(), timestamp(ts));
    // The directory is not put back on this path: the command names the program without one and
    // relies on the current directory.
    writeCommandBlock(commandBlockValues(), command.c_str(), 1, fil.empty() ? nullptr : fil.c_str(),
                      title.c_str(), jukebox, remaps);
    return kLaunchHandedOver;
}

int checkRunResult(char* fps) {
    fps[0] = 0;
    // The texts searched for below are MAME's, so a run of another emulator counts as good without
    // its output being read.
    if (currentSlot() != kMameSlot) return 1;
    const EmulatorDef& e = currentEmulator();
    std::string file = redirectFile(e);
    std::vector<std::string> lines;
    // A missing file counts as a good run too, as nothing then speaks of an error.
    if (!readRunOutput(file.c_str(), lines)) return 1;
    // Each return after the file has been read goes through here, so that a later start cannot
    // take this run's output for its own.
    auto done = [&](int result) {
        dos::fileDelete(file.c_str());
        return result;
    };
    if (lines.empty()) return done(1);
    // library messages may come first: the rate and "NOT FOUND" can be on any line
    bool notFound = false;
    // A frame rate ends the search at once and outweighs a "NOT FOUND" on an earlier line: the
    // game did run.
    for (const std::string& l : lines) {
        size_t at = frameRateAt(l);
        if (at != std::string::npos) {
            // The caller's buffer must hold 31 bytes, 30 characters and the null.
            std::snprintf(fps, 31, "%s", printable(l.substr(at), 30).c_str());
            // the screen has room for 30 characters, the log for the whole line
            logMessage(1, "Result of the run: %s", printable(l.substr(at), 255).c_str());
            return done(1);
        }
        notFound = notFound || l.find("NOT FOUND") != std::string::npos;
    }
    std::string first = lines[0];
    // Progress dots may stand before the message on the same line: "loading roms...failed" is cut
    // to ".failed".
    if (first.find("loading") != std::string::npos) {
        size_t dot = first.rfind('.');
        if (dot != std::string::npos) first = first.substr(dot);
    }
    std::string m1 = printable(first, 510);
    std::string m2 = lines.size() > 1 ? printable(lines[1].substr(0, 510), 510) : "";
    if (notFound) {
        m1 = "Missing or incorrect ROMS";
        m2 = "Please Check ROMSET";
    }
    // With hidewarns on, a single WARNING line anywhere in the output makes the run count as good,
    // and no error window appears.
    if (isYes(settings.hidewarns))
        for (const std::string& l : lines)
            if (l.find("WARNING") != std::string::npos) return done(1);
    settings.runstate = 0;
    showErrorWindow(m1.c_str(), m2.c_str());
    logMessage(0, "ERROR Running Game - %s", m2.c_str());
    return done(0);
}
