#include "frontend/input/joystick.h"
#include "frontend/input/letterkeys.h"

#include "frontend/input/keyboard.h"
#include "frontend/settings/log.h"
#include "platform/input/joystick.h"
#include "platform/ports/gameport.h"

#include <algorithm>
#include <string>

// Stick count, centres and thresholds, written by detection and only read while polling.
GamePortState gamePort;
// The words keep their values between polls, which lets a Sidewinder word with bad parity fall
// back to the one before.
PadsState pads;

namespace {

// The `joytype` whose device this run did not find: the run goes on
// without a joystick, the settings file keeps the owner's choice.
int32_t missingJoytype = 0;

constexpr int kSidewinder = 5, kGamepadPro = 6, kPsx = 7;
constexpr int kPollLimit = 65535;

// Entries 0 to 3 are the directions and 4 + b is button b. hostWord writes with the same row that
// applyWord reads with, so a host pad passes through unchanged.
const uint16_t kMasks[3][14] = {
    // up, down, left, right, buttons 1 to 8, select, start
    {0x2, 0x4, 0x10, 0x8, 0x20, 0x40, 0x80, 0x100, 0x200, 0x400, 0x800, 0x1000, 0x4000, 0x2000},
    {0x10, 0x8, 0x2, 0x4, 0x80, 0x100, 0x200, 0x800, 0x20, 0x40, 0x400, 0x1000, 0x4000, 0x2000},
    {0x2, 0x4, 0x10, 0x8, 0x20, 0x100, 0x80, 0x40, 0x200, 0x400, 0x800, 0x1000, 0x4000, 0x2000}};

// The readings come from the PC ports when a device sits on them, else from
// the host's joysticks.
bool fromPorts() {
    return ports::rawPortsAttached();
}

// ---- the host's joysticks as the ports' readings ----

bool hostStarted() {
    std::string why;
    if (inp::startJoysticks(why)) return true;
    // Polling comes here again and again, so the reason is logged only the first time.
    static bool told = false;
    if (!told) logMessage(1, "Joysticks cannot be read: %s", why.c_str());
    told = true;
    return false;
}

// The timing loop's result from a host reading: an axis no stick gives
// never ends the loop.
int hostGamePortRead(int watched, int limit, int counts[kGamePortAxes], uint8_t& buttons) {
    inp::GamePortReading r;
    if (hostStarted()) inp::readGamePort(settings.joytype, r);
    int reads = 0;
    for (int a = 0; a < kGamePortAxes; ++a) {
        bool absent = r.count[a] == inp::kAxisAbsent;
        counts[a] = absent ? limit : std::min(r.count[a], limit);
        // The port loop needs one more read to see an axis drop, hence the + 1: watched counts of
        // 100 and 140 give 141 reads. An absent watched axis gives the limit, just as on the port.
        if (watched & (1 << a)) reads = std::max(reads, absent ? limit : counts[a] + 1);
    }
    buttons = r.buttons;
    return std::min(reads, limit);
}

// A host pad in the word of a pad type, its directions and buttons by the
// type's masks.
uint16_t hostWord(int joytype, const inp::PadReading& r) {
    const uint16_t* m = padMasks(joytype);
    uint16_t word = 0;
    const uint8_t ways[4] = {inp::kPadUp, inp::kPadDown, inp::kPadLeft, inp::kPadRight};
    for (int d = 0; d < 4; ++d)
        if (r.directions & ways[d]) word |= m[d];
    for (int b = 0; b < inp::kPadButtons; ++b)
        if (r.buttons & (1 << b)) word |= m[4 + b];
    return word;
}

int hostPads(inp::PadReading* got, int max) {
    return hostStarted() ? inp::readPads(got, max) : 0;
}

// ---- the readings, from either ----

int gamePortRead(int watched, int limit, int counts[kGamePortAxes], uint8_t& buttons) {
    if (fromPorts()) return gamePortTimingLoop(watched, limit, counts, buttons);
    return hostGamePortRead(watched, limit, counts, buttons);
}

int readSidewinder() {
    if (fromPorts()) return sidewinderRead(pads.words);
    inp::PadReading got[kSidewinderPads];
    int n = hostPads(got, kSidewinderPads);
    // No host pad is reported like a failed port reading, so pollPads leaves the action states
    // alone.
    if (n == 0) return -1;
    for (int p = 0; p < n; ++p) {
        uint16_t word = hostWord(kSidewinder, got[p]);
        // the parity bit a Sidewinder sends, so the word is taken
        int ones = 0;
        for (int b = 1; b < 16; ++b)
            ones += (word >> b) & 1;
        // Up and right give 0xA with two 1 bits, so bit 0 is added and 0xB is odd. An idle pad
        // gives 0 and becomes 1; without that the word would be refused and the last buttons would
        // seem held.
        if (!(ones & 1)) word |= 1;
        keepSidewinderWord(pads.words[p], word);
    }
    for (int p = n; p < kSidewinderPads; ++p)
        pads.words[p] = 0;
    return n;
}

uint16_t readGamepadPro(int pad) {
    if (fromPorts()) return gamepadProRead(pad);
    inp::PadReading got[2];
    // Host pads are numbered in the order they are read, so pad 1 exists only when at least two
    // were returned.
    if (hostPads(got, 2) <= pad) return kGamepadProAbsent;
    return hostWord(kGamepadPro, got[pad]);
}

int enumeratePsx() {
    if (fromPorts()) return psxEnumerate();
    inp::PadReading got[kPsxPads];
    pads.count = hostPads(got, kPsxPads);
    return pads.count;
}

// Every pad of the last enumeration, in order.
void readPsx() {
    if (fromPorts()) {
        // The pads are configured before their first reading and not again; detectJoystick carries
        // the flag over its reset of pads.
        if (!pads.psxConfigured) psxConfigure();
        pads.psxConfigured = true;
        for (int p = 0; p < pads.count; ++p)
            pads.words[p] = psxRead(pads.psxSelect[p], pads.psxAddress[p]);
        return;
    }
    inp::PadReading got[kPsxPads];
    int n = hostPads(got, kPsxPads);
    pads.count = n; // pads plugged in or out since
    for (int p = 0; p < kPsxPads; ++p)
        pads.words[p] = p < n ? hostWord(kPsx, got[p]) : 0;
}

// ---- detection ----

// The centres and thresholds of the axes from firstAxis on (2: the second
// stick alone, plugged in while the first may be held).
void calibrate(int sticks, int firstAxis = 0) {
    int watched = sticks == 2 || settings.joytype == 3 || settings.joytype == 4 ? 0x0F : 0x03;
    int sum[kGamePortAxes] = {};
    for (int i = 0; i < 8; ++i) {
        int counts[kGamePortAxes];
        uint8_t buttons;
        gamePortRead(watched, 65535, counts, buttons);
        for (int a = 0; a < kGamePortAxes; ++a)
            sum[a] += counts[a];
    }
    for (int a = firstAxis; a < kGamePortAxes; ++a) {
        gamePort.centre[a] = sum[a] / 8;
        gamePort.low[a] = lowThreshold(gamePort.centre[a]);
        gamePort.high[a] = highThreshold(gamePort.centre[a]);
    }
}

bool detectGamePort() {
    static const char* const kSelected[4] = {
        "2 Button PC Joystick/pad selected", "4 Button PC Joystick/pad selected",
        "6 Button PC Joystick/pad selected", "8 Button PC Joystick/pad selected"};
    int type = settings.joytype;
    // The type must be 1 to 4 here, which detectJoystick has checked.
    logMessage(1, "%s", kSelected[type - 1]);
    int watched = type == 3 || type == 4 ? 0x0F : 0x03;
    constexpr int kLimit = 65534;
    int counts[kGamePortAxes];
    uint8_t buttons;
    // Reaching the limit means that a watched axis never dropped, so no stick is there.
    if (gamePortRead(watched, kLimit, counts, buttons) >= kLimit) {
        logMessage(1, "NO PC Joystick/pad found");
        gamePort.sticks = 0;
        return false;
    }
    // Only type 1 can have a second stick, because the other types give all four button lines to
    // one player. The second reading watches four axes and ends early only if both sticks are
    // present.
    if (type == 1 && gamePortRead(0x0F, kLimit, counts, buttons) < kLimit) {
        logMessage(1, "2 PC Joystick/pads found");
        gamePort.sticks = 2;
    } else {
        logMessage(1, "1 PC Joystick/pad found");
        gamePort.sticks = 1;
    }
    calibrate(gamePort.sticks);
    return true;
}

bool detectGamepadPro() {
    logMessage(1, "Gamepad Pro selected");
    if (readGamepadPro(0) == kGamepadProAbsent) {
        logMessage(1, "NO Gamepad Pro Found");
        pads.count = 0;
        return false;
    }
    if (readGamepadPro(1) == kGamepadProAbsent) {
        logMessage(1, "1 Gamepad Pro Found");
        pads.count = 1;
    } else {
        logMessage(1, "2 Gamepad Pros Found");
        pads.count = 2;
    }
    return true;
}

// The host's devices, for the owner who wonders which pad is player 1.
void logHostDevices() {
    // With raw ports attached, or the host's joysticks not started, there are no host names to
    // list.
    if (fromPorts() || !inp::joysticksStarted()) return;
    int n = inp::joystickCount();
    for (int i = 0; i < n; ++i)
        logMessage(1, "Joystick %d: %s", i + 1, inp::joystickName(i));
}

// ---- poll ----

void setButton(int player, int button, int& input) {
    int action = joystickActions[player * (kJoystickActions / 2) + button];
    input = 1;
    if (action >= 0 && action < kKeyActions) actionStates[action] = 1;
    setLetterButton(action);
}

void setDirection(int player, int d, uint8_t value, int& input) {
    // The directions of player 0 are actions 0 to 3 and those of player 1 are 21 to 24, in the
    // order up, down, left, right.
    actionStates[21 * player + d] = value;
    input = 1;
}

int pollGamePort() {
    int type = settings.joytype;
    int watched = gamePort.sticks == 2 || type == 3 || type == 4 ? 0x0F : 0x03;
    int c[kGamePortAxes];
    uint8_t port;
    gamePortRead(watched, kPollLimit, c, port);
    // a host's second stick plugged in after the start is player 2's (the
    // port's own timing loop never watches axes no stick was found on)
    if (type == 1 && gamePort.sticks == 1 && !fromPorts() && c[2] < kPollLimit &&
        c[3] < kPollLimit) {
        logMessage(1, "2 PC Joystick/pads found");
        gamePort.sticks = 2;
        calibrate(2, 2);
        logHostDevices();
    }
    int input = 0;
    auto pressed = [port](int bit) { return !(port & (1 << bit)); };
    if (type == 1) {
        for (int s = 0; s < gamePort.sticks; ++s)
            for (int b = 0; b < 2; ++b)
                if (pressed(4 + 2 * s + b)) setButton(s, b, input);
    } else {
        for (int b = 0; b < 4; ++b)
            if (pressed(4 + b)) setButton(0, b, input);
    }
    const int* centre = gamePort.centre;
    const int* low = gamePort.low;
    const int* high = gamePort.high;
    if (type == 3) {
        if (c[2] == centre[2] - 128) setButton(0, 4, input);
        if (c[3] == centre[3] - 128) setButton(0, 5, input);
    }
    if (type == 4 && c[2] < kPollLimit && c[3] < kPollLimit) {
        if (c[2] < low[2]) setButton(0, 4, input);
        if (c[3] < low[3]) setButton(0, 5, input);
        if (c[2] > high[2]) setButton(0, 6, input);
        if (c[3] > high[3]) setButton(0, 7, input);
    }
    for (int s = 0; s < gamePort.sticks; ++s) {
        int x = c[2 * s], y = c[2 * s + 1];
        // a loop that ran out found no stick there (unplugged since): no direction
        if (x >= kPollLimit || y >= kPollLimit) continue;
        if (y < low[2 * s + 1]) setDirection(s, 0, 1, input);
        if (y > high[2 * s + 1]) setDirection(s, 1, 1, input);
        if (x < low[2 * s]) setDirection(s, 2, 1, input);
        if (x > high[2 * s]) setDirection(s, 3, 1, input);
    }
    return input;
}

// A pad's word into player p's states: directions 80h, buttons 1.
void applyWord(int player, uint16_t word, const uint16_t* masks, int& input) {
    for (int d = 0; d < 4; ++d)
        if (word & masks[d]) setDirection(player, d, 0x80, input);
    for (int b = 0; b < inp::kPadButtons; ++b)
        if (word & masks[4 + b]) setButton(player, b, input);
}

int pollPads() {
    int type = settings.joytype;
    int input = 0;
    int players = 0;
    if (type == kSidewinder) {
        int n = readSidewinder();
        if (n < 0) return 0; // a failed read sets nothing
        players = std::min(n, 2);
    } else if (type == kGamepadPro) {
        // the host's pads in one read, so each press is seen once
        inp::PadReading got[2];
        int hosts = fromPorts() ? 0 : hostPads(got, 2);
        // both every time, so a pad plugged in after the start is player 2
        for (int p = 0; p < 2; ++p) {
            uint16_t w = fromPorts() ? gamepadProRead(p)
                         : p < hosts ? hostWord(kGamepadPro, got[p])
                                     : kGamepadProAbsent;
            if (w == kGamepadProAbsent) break;
            pads.words[p] = w;
            ++players;
        }
    } else {
        readPsx();
        players = std::min(pads.count, 2);
    }
    for (int p = 0; p < players; ++p)
        applyWord(p, pads.words[p], padMasks(type), input);
    return input;
}

} // namespace

int lowThreshold(int c) {
    // A centre of 400 gives 200 + 25 = 225, so a count must fall below 225 to be up or left.
    int half = c >> 1;
    return (c - half) + half / 8;
}

int highThreshold(int c) {
    // A centre of 400 gives 600 - 25 = 575, as far above the centre as the low threshold is below
    // it.
    int half = c >> 1;
    return (c + half) - half / 8;
}

const uint16_t* padMasks(int joytype) {
    if (joytype == kGamepadPro) return kMasks[1];
    if (joytype == kPsx) return kMasks[2];
    return kMasks[0];
}

void detectJoystick() {
    gamePort = GamePortState();
    bool psxConfigured = pads.psxConfigured;
    pads = PadsState();
    pads.psxConfigured = psxConfigured; // once a run
    int type = settings.joytype;
    bool found = false;
    if (type >= 1 && type <= 4) {
        found = detectGamePort();
    } else if (type == kSidewinder) {
        pads.count = std::max(readSidewinder(), 0);
        found = pads.count > 0;
        if (found)
            logMessage(1, "%d Sidewinder Pad(s) Found", pads.count);
        else
            logMessage(1, "NO Sidewinder Found");
    } else if (type == kGamepadPro) {
        found = detectGamepadPro();
    } else if (type == kPsx) {
        found = enumeratePsx() > 0;
        if (found)
            logMessage(1, "%d PSX Pad(s) Found", pads.count);
        else
            logMessage(1, "NO PSX Pad Found");
    } else {
        logMessage(1, "Illegal Joystick Value (%d), Joystick disabled", type);
    }
    if (found) logHostDevices();
    missingJoytype = !found && type >= 1 && type <= kPsx ? type : 0;
    if (!found) settings.joytype = 0;
}

int32_t ownersJoytype() {
    return settings.joytype != 0 ? settings.joytype : missingJoytype;
}

int pollJoysticks() {
    int type = settings.joytype;
    // Without a detected stick the centres and thresholds are not set, so the port is not read.
    if (type >= 1 && type <= 4) return gamePort.sticks > 0 ? pollGamePort() : 0;
    if (type >= kSidewinder && type <= kPsx) return pollPads();
    return 0;
}
