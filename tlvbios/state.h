// What the stand-in extension holds between the programs of the cycle.
#pragma once

#include "platform/extension/extension.h"

#include <cstdint>
#include <string>

struct HeldBlock {
    bool present = false;
    std::string text;      // the command block as the front-end wrote it
    std::string directory; // the front-end's directory when it sent it (DOS form)
    bool hasConfig = false;
    std::string config; // the 'p' text that came before it
    unsigned generation = 0;
};

struct DisplayValues {
    int mode = 0; // 'd'
    // 'e': the adjustments add up. The front-end sends its totals at a
    // normal start and each step of the centring afterwards (a return start
    // sends none), so the sum is the position a game gets.
    int centreH = 0, centreV = 0;
    int scanlines = 0;            // 'f'
    int mameFlag = 0;             // 'g'
    int timingH = 0, timingV = 0; // 'h'
    int scanH = 0, scanV = 0;     // 'i'
    int modexdelay = 0;           // 'l'
    int blocktext = 0;            // 'm'
    int jukedelay = 0;            // 'n'
};

struct ExtensionState {
    HeldBlock held;
    bool hasPendingConfig = false;
    std::string pendingConfig; // a 'p' text waiting for its 'o'
    bool coinPressed = false;
    std::string noRemap;        // why the last game ran without the keys remapped
    bool configWritten = false; // the held block's $fil$ file was written
    DisplayValues display;
    unsigned generations = 0;
    // the seconds from the last hand-over ('o') to the return start the
    // cycle made after it; -1 while none came back
    int64_t handOverAt = -1; // steady clock, milliseconds
    long playedSeconds = -1;
};

// What a launch block derivation finds in a command block.
struct LaunchInfo {
    std::string launchBlock;
    std::string command;
    std::string nameText; // the $name$ line after its marker
    std::string filPath;  // between "$fil$" and the last "!", empty when none
    bool jukebox = false;
    bool endBlock = false;
};

// Keywords count only at the start of a line.
LaunchInfo deriveLaunchBlock(const std::string& commandBlock);

// Serves one request; the answer to send back.
ext::Answer handleRequest(ExtensionState& state, const ext::Request& request);
// Writes the held 'p' text to its $fil$ file, once, resolved from the
// directory the 'o' carried. Returns 0, or -1 when it could not be written.
int writeHeldConfig(ExtensionState& state);
// The held block, the 'p' text, the display values as they came, and what
// a game run now would get of them.
std::string dumpText(const ExtensionState& state);
// Forgets the held block (the front-end is started again).
void forgetHeldBlock(ExtensionState& state);
// The cycle starts the front-end in its return form at nowMs: the run that
// the last hand-over began has come back.
void runCameBack(ExtensionState& state, int64_t nowMs);
// The steady clock in milliseconds.
int64_t steadyMilliseconds();
