// "Make Screen Shots": the games of the current emulator that have no screen
// shot are run one after another, headless, for `snapseconds` each; at the
// end of the time MAME writes its snapshot into its own snap folder, where
// the menu finds it (NAME\0000.png). Up to four run side by side, each a
// plain command through the command interpreter. A run that is stopped
// keeps its place ("NAME.snp" beside the catalogue) and goes on from there
// the next time; a game that fails is skipped and its failure logged.
#pragma once

#include "platform/dos/dos.h"

#include <cstdint>
#include <string>
#include <vector>

struct EmulatorDef;

struct SnapGame {
    std::string name, parent, description;
};

struct SnapJob {
    bool active = false;
    size_t game = 0;     // its place in SnapRun::games
    std::string output;  // the run's redirected output ("c:\\s$N.tmp")
    std::string scratch; // the emulator's own files of the run, inside the snap folder
    dos::CommandProcess proc;
    int64_t startedAt = 0; // process clock
};

struct SnapRun {
    std::vector<SnapGame> games; // the games without a screen shot, from the place kept on
    size_t next = 0;             // the next game to start
    int finished = 0, made = 0, failed = 0;
    std::vector<SnapJob> jobs; // one a run side by side
    int seconds = 30;
    std::string snapDir;       // MAME's snap folder, DOS form with its "\\"
    std::string lastStarted;   // the description of the game started last
    double secondsPerGame = 0; // the wall time of the games made, on average
    bool stopped = false;
};

// Runs side by side: one a core, at most 4.
int snapSideBySide();
// The current emulator can make them: MAME that keeps no "mame.cfg" (today's
// MAME, or one that takes its options as today's does). Else false with the
// reason for the message box.
bool snapCapable(std::string& why);
// The command of one game's run, relative to MAME's directory (empty when
// a word cannot be written in a command line). scratch is the folder that
// takes the emulator's configuration and memory files of the run.
std::string snapCommand(const EmulatorDef& e, const std::string& game, int seconds,
                        const std::string& snapDir, const std::string& scratch);
// The game has a screen shot by the menu's own lookup (its parent's counts).
bool gameHasScreenShot(const EmulatorDef& e, const std::string& name, const std::string& parent);
// The games to do, from the catalogue file, from the place a stopped run
// kept on. The number of games; -1 when there is no catalogue file.
int prepareSnapRun(SnapRun& run);
// Starts games while runs are free, collects those that ended. False when
// all are done (or a stopped run's last one ended).
bool snapStep(SnapRun& run);
// Any button: no game is started any more, the running ones are ended and
// not counted; the place is kept for the next run.
void stopSnapRun(SnapRun& run);
// The seconds the rest is expected to take.
long snapSecondsLeft(const SnapRun& run);
// The file that keeps the place of a stopped run.
std::string snapPlaceFile();
