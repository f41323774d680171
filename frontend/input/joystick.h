// Joysticks and game pads: the device `joytype` names is detected (and a
// game-port stick calibrated) once, then polled into the action states
// after the keyboard. The readings come from the host's joysticks, or, with
// a device on the raw ports, from the PC port protocols themselves.
#pragma once

#include <cstdint>

// ---- detect and poll ----

// Detects the device `joytype` names: at start-up after the settings are
// read, and again when the joystick's configuration page closes. A device
// not found sets `joytype` to 0 for this run.
void detectJoystick();
// The `joytype` the settings file gets: the owner's, also when its device
// was not found this run (a pad slow to come up is looked for again at the
// next start, every return from a game included).
int32_t ownersJoytype();

// Adds the joysticks' directions and buttons to `actionStates` (after the
// keyboard's poll); non-zero when one of them is down.
int pollJoysticks();

// ---- what detection found ----

constexpr int kGamePortAxes = 4; // X1, Y1, X2, Y2
struct GamePortState {
    int sticks = 0; // 0 to 2
    int centre[kGamePortAxes] = {};
    // left/up below low, right/down above high
    int low[kGamePortAxes] = {}, high[kGamePortAxes] = {};
};
extern GamePortState gamePort;

constexpr int kSidewinderPads = 4;
constexpr int kPsxPads = 8;
struct PadsState {
    int count = 0;                     // pads found (Sidewinder: of the last read)
    uint16_t words[kPsxPads] = {};     // Sidewinder words are kept across reads
    uint8_t psxSelect[kPsxPads] = {};  // select index 0 to 5
    uint8_t psxAddress[kPsxPads] = {}; // 1 to 4
    uint8_t psxKind[kPsxPads] = {};    // high nibble of the probe's reply
    bool psxConfigured = false;        // the first read's command sequences were sent
};
extern PadsState pads;

// ---- the reading rules ----

// The calibrated thresholds of centre c: c - c/2 + (c/2)/8 and c + c/2 - (c/2)/8.
int lowThreshold(int centre);
int highThreshold(int centre);

// Pad word masks per type (5 Sidewinder, 6 Gamepad Pro, 7 PSX): up, down,
// left, right, then buttons 1 to 8, select and start.
const uint16_t* padMasks(int joytype);

// ---- the PC port protocols (over platform/ports' raw ports) ----

// The game-port timing loop: counts per axis (bit 0 X1 ... bit 3 Y2) while
// the watched bits stay 1, at most `limit` reads; then one more read gives
// the buttons (bits 4 to 7, 0 = pressed). Returns the number of reads made.
int gamePortTimingLoop(int watched, int limit, int counts[kGamePortAxes], uint8_t& buttons);

// 200 samples of port 201h into words (kept across reads): the pad count,
// or -1 when the samples hold no reading.
int sidewinderRead(uint16_t words[kSidewinderPads]);
// The sample run's decoding, apart from taking the samples.
int sidewinderDecode(const uint8_t* samples, int count, uint16_t words[kSidewinderPads]);
// A fresh word replaces the kept one only when bits 0 to 15 hold an odd
// number of 1 bits.
void keepSidewinderWord(uint16_t& kept, uint16_t fresh);

// Pad 0 or 1: the 14 bits of a reading, or 1 when the pad is absent (or
// sent too few bits).
constexpr uint16_t kGamepadProAbsent = 1;
uint16_t gamepadProRead(int pad);

// PSX pads on the printer port: the reply's high nibble (the pad's kind), or
// -1 when no pad answers at this select index and address.
int psxProbe(int select, int address);
// Every pad found, at most 8, into `pads`; the count.
int psxEnumerate();
// The three command sequences of the first read, to every pad found.
void psxConfigure();
// A pad's word; 0 when its reply holds no button bytes.
uint16_t psxRead(int select, int address);
