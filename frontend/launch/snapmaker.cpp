/*
 * Makes the missing screen shots by running games in the emulator as background commands, several
 * at a time. prepareSnapRun turns the catalogue into the list of games to do; the caller then
 * calls snapStep again and again, which collects ended runs through finishJob and fills free
 * places through startJob. All progress is in the SnapRun passed along: next is the first game not
 * yet started, while finished counts those with a result. stopSnapRun ends the runs early and
 * leaves the name of a game in a place file, from which a later prepareSnapRun goes on.
 */
#include "frontend/launch/snapmaker.h"

#include "common/text.h"
#include "frontend/catalogue/catalogue.h"
#include "frontend/catalogue/categories.h"
#include "frontend/display/screenshots.h"
#include "frontend/emulators/emulators.h"
#include "frontend/emulators/todaysmame.h"
#include "frontend/settings/log.h"
#include "frontend/settings/settings.h"
#include "frontend/state/state.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <thread>

using namespace txt;

namespace {

// Also the bound on the numbered output files and scratch folders in use at once, one pair for
// each job.
constexpr int kMaxSideBySide = 4;
// A run asked to end that has not after this long is killed: a hung game
// must not hold the menu.
constexpr int kEndGraceMs = 2000;

// For character arrays of fixed size: a text that fills its array has no ending zero, so the
// length is bounded by the size.
std::string field(const char* text, size_t size) {
    return std::string(text, strnlen(text, size));
}

// A folder of the run's own files and all in it (two levels: MAME keeps a
// game's memory in a folder of its name).
void removeTree(const std::string& dir, int depth) {
    // The names are collected and the search closed before anything is deleted, so the deletions
    // do not disturb the listing. dir must end in a backslash and not be empty, since names are
    // joined straight to it.
    dos::FindData f;
    std::vector<std::string> dirs, files;
    if (dos::findFirst((dir + "*.*").c_str(), dos::AttrDirectory | dos::FindNamesOnly, f) == 0) {
        do {
            if (f.longName == "." || f.longName == "..") continue;
            (f.attrib & dos::AttrDirectory ? dirs : files).push_back(f.longName);
        } while (dos::findNext(f) == 0);
    }
    dos::findClose(f);
    for (const std::string& n : files)
        dos::fileDelete((dir + n).c_str());
    if (depth > 0)
        for (const std::string& n : dirs)
            removeTree(dir + n + "\\", depth - 1);
    if (dir.size() > 1) dos::removeDirectory(dir.substr(0, dir.size() - 1).c_str());
}

// The first line of the run's output that says something, for the log:
// from its first 64 KB, however much the emulator wrote.
constexpr size_t kOutputLooked = 64 * 1024;

std::string firstLine(const std::string& file) {
    dos::File* f = openOutsideFile(file.c_str(), "rb", LONG_MAX);
    if (!f) return "";
    std::string bytes(kOutputLooked, '\0');
    bytes.resize(dos::fileRead(bytes.data(), 1, bytes.size(), f));
    dos::fileClose(f);
    std::string said;
    size_t at = 0;
    for (int n = 0; n < 50 && said.empty() && at < bytes.size(); ++n) {
        // find gives the largest size_t when no line end is left, so min makes a last line without
        // one end with the bytes.
        size_t end = std::min(bytes.find('\n', at), bytes.size());
        std::string t = trim(std::string_view(bytes).substr(at, end - at));
        at = end + 1;
        // the host's libraries talk first
        if (!t.empty() && t.rfind("ALSA lib", 0) != 0 &&
            t.find("XDG_RUNTIME_DIR") == std::string::npos)
            said = t.substr(0, 120);
    }
    return said;
}

// Takes the earliest game without a result: with next at 6 and games 3 and 5 still running, the
// place is 3. If game 4 is already made, the picture test of the next prepareSnapRun leaves it
// out. The name is kept, not the number, because the list is built anew each time. It must be
// called while the running jobs are still marked active.
void keepPlace(const SnapRun& run) {
    size_t place = run.next;
    for (const SnapJob& j : run.jobs)
        if (j.active) place = std::min(place, j.game);
    if (place >= run.games.size()) {
        dos::fileDelete(snapPlaceFile().c_str());
        return;
    }
    if (dos::writeWholeFile(snapPlaceFile().c_str(), run.games[place].name + "\n", true) != 0)
        logCannotWrite(snapPlaceFile().c_str(), dos::lastErrorText());
}

// Settles a game by the first reason found: the caller's, then a bad exit status explained by the
// emulator's output, then a missing picture. The output must be read before it is deleted below.
void finishJob(SnapRun& run, SnapJob& j, const char* failure) {
    const SnapGame& g = run.games[j.game];
    const EmulatorDef& e = currentEmulator();
    std::string why = failure ? failure : "";
    if (why.empty() && j.proc.status != 0) {
        why = firstLine(j.output);
        if (why.empty()) why = "it ended with " + std::to_string(j.proc.status);
    }
    // No parent is passed here: the parent's picture would not show that this run made one.
    if (why.empty() && !gameHasScreenShot(e, g.name, "")) why = "it wrote no snapshot";
    ++run.finished;
    if (why.empty()) {
        ++run.made;
        logMessage(1, "Make Screen Shots: %s made", g.name.c_str());
    } else {
        ++run.failed;
        logMessage(0, "Make Screen Shots: %s (%s) failed: %s", g.name.c_str(),
                   g.description.c_str(), why.c_str());
    }
    // the time of the games made: a failure is quick and says nothing of the rest
    if (why.empty()) {
        double took = double(dos::clockTicks() - j.startedAt) / usableTicks();
        // A running average, with made already counting this game: 40 seconds for the first gives
        // 40, and 60 for the second gives 40 + 20 / 2 = 50.
        run.secondsPerGame += (took - run.secondsPerGame) / run.made;
    }
    dos::fileDelete(j.output.c_str());
    removeTree(j.scratch, 2);
    j.active = false;
}

// next moves on whatever happens, so a game that cannot be started is not tried again in this run.
// The slot number keeps the files of runs side by side apart. snapStep goes by j.active, not by
// the result, since true also covers a run that is already finished.
bool startJob(SnapRun& run, SnapJob& j, size_t slot) {
    const EmulatorDef& e = currentEmulator();
    const SnapGame& g = run.games[run.next];
    j = SnapJob();
    j.game = run.next++;
    j.output = "c:\\s$" + std::to_string(slot) + ".tmp";
    j.scratch = run.snapDir + "tlvsnap" + std::to_string(slot) + ".tmp\\";
    std::string command = snapCommand(e, g.name, run.seconds, run.snapDir, j.scratch);
    run.lastStarted = g.description;
    if (command.empty()) {
        ++run.finished;
        ++run.failed;
        logMessage(0, "Make Screen Shots: %s failed: its name cannot be run", g.name.c_str());
        return false;
    }
    command += " >" + j.output;
    std::string before = dos::currentDirectory();
    // The command is relative to the emulator's directory, and the menu's own is put back as soon
    // as the command has been started.
    dos::changeDirectory(e.path);
    logMessage(1, "Make Screen Shots: %s%s", e.path, command.c_str());
    int started = dos::startCommand(command.c_str(), j.proc);
    dos::changeDirectory(before.c_str());
    // Both are set before finishJob may be called: it can take the time from startedAt, and it
    // clears active.
    j.startedAt = dos::clockTicks();
    j.active = true;
    if (started != 1)
        finishJob(run, j, started < 0 || j.proc.status == -1 ? "it could not be started" : nullptr);
    return true;
}

} // namespace

int snapSideBySide() {
    // The standard library may answer 0 when the number of cores is unknown, which becomes 1; 16
    // cores become 4.
    unsigned cores = std::thread::hardware_concurrency();
    return static_cast<int>(std::clamp<unsigned>(cores, 1, kMaxSideBySide));
}

bool snapCapable(std::string& why) {
    if (currentSlot() != kMameSlot) {
        why = "Only for MAME";
        return false;
    }
    if (mameHasConfigFile()) {
        why = "Needs today's MAME";
        return false;
    }
    return true;
}

std::string snapCommand(const EmulatorDef& e, const std::string& game, int seconds,
                        const std::string& snapDir, const std::string& scratch) {
    // Lower case is applied to the game's name alone, not to the path in front of it.
    std::string name = std::string(e.rompath) + (e.lowercase == 1 ? lower(game) : game);
    std::string words[4] = {dos::quoteWord(e.exe), dos::quoteWord(name),
                            dos::quoteWord(snapDir.substr(0, snapDir.size() - 1)),
                            dos::quoteWord(scratch.substr(0, scratch.size() - 1))};
    for (const std::string& w : words)
        if (w.empty()) return "";
    // headless and silent, as fast as it goes; the snapshot where the menu
    // looks; the run's own configuration, memory, saved states (an owner's
    // autosave) and plugin data (high scores) apart, so the owner's are
    // neither read nor changed
    return words[0] + " " + words[1] + " -video none -sound none -nothrottle -skip_gameinfo" +
           " -seconds_to_run " + std::to_string(seconds) + " -snapshot_directory " + words[2] +
           " -snapname %g/%i -cfg_directory " + words[3] + " -nvram_directory " + words[3] +
           " -diff_directory " + words[3] + " -state_directory " + words[3] + " -homepath " +
           words[3];
}

bool gameHasScreenShot(const EmulatorDef& e, const std::string& name, const std::string& parent) {
    // The game's own name is tried before its parent's, and for each the PNG files before the PCX
    // ones. A name unfit for a file name is skipped, as it would become part of a path.
    for (const std::string& n : {name, parent}) {
        if (!safePictureName(n)) continue;
        for (const std::string& f : pngFiles(pngDirectoryOf(e, kPictureSnap), n))
            if (dos::fileExists(f.c_str())) return true;
        std::string suffix(e.sssuffix, strnlen(e.sssuffix, sizeof e.sssuffix));
        std::string dir = pcxDirectoryOf(e, kPictureSnap);
        for (const std::string& p : pcxNames(n, suffix, e.suffixow != 0))
            if (dos::fileExists((dir + p + ".pcx").c_str())) return true;
    }
    return false;
}

std::string snapPlaceFile() {
    return std::string(startDirectory) + currentEmulator().name + ".snp";
}

int prepareSnapRun(SnapRun& run) {
    const EmulatorDef& e = currentEmulator();
    run = SnapRun();
    run.seconds = std::clamp(settings.snapseconds, 5, 240);
    run.snapDir = pngDirectoryOf(e, kPictureSnap);
    if (run.snapDir.empty()) run.snapDir = pictureDirectory(e, "snap");
    // The number of jobs is settled here for the whole run; snapStep holds references into this
    // list, so it must not change size during a step.
    run.jobs.resize(static_cast<size_t>(snapSideBySide()));
    dos::File* f = openOutsideFile(catalogueFileName().c_str(), "rb", kListFileBound);
    if (!f) return -1;
    // the place is one name on one line: a larger file is not ours
    std::string place;
    if (readOutsideFile(snapPlaceFile().c_str(), place, 256))
        place = trim(place.substr(0, place.find('\n'))).substr(0, 64);
    else
        place.clear();
    unsigned char header[kHeaderSize], rec[kRecordSize];
    std::vector<SnapGame> all;
    long length = dos::fileLength(f);
    // The whole names are loaded before the records are read, since both the lost name test and
    // gameName below depend on them. A file no longer than its header counts as no records.
    loadWholeNames(length > kHeaderSize ? uint32_t((length - kHeaderSize) / kRecordSize) : 0);
    if (dos::fileRead(header, 1, kHeaderSize, f) == kHeaderSize)
        while (dos::fileRead(rec, 1, kRecordSize, f) == kRecordSize) {
            GameEntry g;
            decodeEntry(rec, g);
            // the whole names: MAME is run with them, never with an alias
            if (wholeNameLost(g)) continue;
            all.push_back({gameName(g), gameParent(g), field(g.description, sizeof g.description)});
        }
    dos::fileClose(f);
    // on from the game a stopped run ended on; from the start when it is gone
    size_t from = 0;
    // Without a kept place the loop does not run and from stays 0. If the name occurs more than
    // once, the last one is taken.
    for (size_t i = 0; i < all.size() && !place.empty(); ++i)
        if (equalNoCase(all[i].name, place)) from = i;
    // what the cabinet hides from its views (arcadeonly, hidemature) gets none
    const int hidden = hiddenKinds();
    // Here the parent's picture does count, so a clone whose parent has one is not run.
    for (size_t i = from; i < all.size(); ++i)
        if (!hiddenFromView(all[i].name.c_str(), hidden, "") &&
            !gameHasScreenShot(e, all[i].name, all[i].parent))
            run.games.push_back(all[i]);
    dos::makeDirectory(run.snapDir.substr(0, run.snapDir.size() - 1).c_str());
    logMessage(1, "Make Screen Shots: %zu games without one, %zu side by side, %d seconds each",
               run.games.size(), run.jobs.size(), run.seconds);
    return static_cast<int>(run.games.size());
}

bool snapStep(SnapRun& run) {
    // The wall time a run may take, in clock ticks: 30 seconds asked for allow 10 * 30 + 60 = 360
    // seconds, which leaves room for loading and for games that run slower than real time.
    const int64_t limit = int64_t(10 * run.seconds + 60) * usableTicks();
    bool busy = false;
    for (size_t s = 0; s < run.jobs.size(); ++s) {
        SnapJob& j = run.jobs[s];
        if (j.active && !dos::commandFinished(j.proc, false)) {
            if (dos::clockTicks() - j.startedAt <= limit) {
                busy = true;
                continue;
            }
            dos::endCommand(j.proc, kEndGraceMs);
            finishJob(run, j, "it ran too long");
        } else if (j.active) {
            finishJob(run, j, nullptr);
        }
        // A loop, not a single start, because startJob can return with the job already over; the
        // next game is then tried at once, until one stays running or none is left.
        while (!run.stopped && !j.active && run.next < run.games.size())
            startJob(run, j, s);
        busy = busy || j.active;
    }
    bool more = busy || (!run.stopped && run.next < run.games.size());
    // A stopped run must not come here: its jobs are no longer active, so the place would move
    // past the games that were broken off.
    if (!more && !run.stopped) keepPlace(run); // all done: the next run starts afresh
    return more;
}

void stopSnapRun(SnapRun& run) {
    if (run.stopped) return;
    run.stopped = true;
    // Comes before the loop because that clears the active marks keepPlace looks at.
    keepPlace(run); // the games running now are the first of the next run
    for (SnapJob& j : run.jobs) {
        if (!j.active) continue;
        // Ended without finishJob, so the game counts as neither made nor failed and stays among
        // those left.
        dos::endCommand(j.proc, kEndGraceMs);
        dos::fileDelete(j.output.c_str());
        removeTree(j.scratch, 2);
        j.active = false;
    }
    logMessage(0, "Make Screen Shots stopped: %d made, %d failed, %zu left", run.made, run.failed,
               run.games.size() - static_cast<size_t>(run.finished));
}

long snapSecondsLeft(const SnapRun& run) {
    // Until a first game is made there is no average, and the seconds asked for stand in.
    const double perGame = run.made > 0 ? run.secondsPerGame : run.seconds;
    const size_t sides = std::max<size_t>(run.jobs.size(), 1);
    size_t left = run.games.size() - static_cast<size_t>(run.finished);
    // The games left are rounded up to whole rounds: 7 left with 4 side by side make (7 + 3) / 4 =
    // 2 rounds, so 60 seconds at 30 each. Games still running count in full, and with none left
    // the result is 0.
    return static_cast<long>(perGame * double((left + sides - 1) / sides) + 0.5);
}
