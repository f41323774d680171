/*
 * Serves the extension's requests by changing or reading one ExtensionState. A 'p' text waits
 * there until an 'o' brings a command block, which takes the text over and starts the clock of the
 * run. A 't' then writes that text to the block's file and answers with the launch block derived
 * from the command block. runCameBack turns the stamped start into seconds, which kServePlayed
 * reports. The display letters only store their values, for kServeTimings and dumpText to read
 * back.
 */
#include "tlvbios/state.h"

#include "platform/dos/dos.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <sstream>

namespace {

// Searching backwards from position 0 can match only there, so a keyword further along the line
// does not count.
bool startsWith(const std::string& s, const char* prefix) {
    return s.rfind(prefix, 0) == 0;
}

// Call it only once startsWith has matched: substr throws when the string is shorter than the
// prefix.
std::string after(const std::string& s, const char* prefix) {
    return s.substr(std::strlen(prefix));
}

} // namespace

// Lines may come in any order and the last of a repeated keyword wins, but the result has a fixed
// order: command, "$jukebox$" if set, remap, shift. A block of "$shift$A" and then "$com$B" gives
// "B\n\nA\n", the blank line being the absent remap.
LaunchInfo deriveLaunchBlock(const std::string& block) {
    LaunchInfo info;
    std::string remap, shift;
    bool hasShift = false;
    std::istringstream in(block);
    std::string line;
    while (std::getline(in, line)) {
        if (startsWith(line, "$com$")) {
            info.command = after(line, "$com$");
        } else if (startsWith(line, "$jukebox$")) {
            info.jukebox = true;
        } else if (startsWith(line, "$remap$")) {
            remap = after(line, "$remap$");
        } else if (startsWith(line, "$shift$")) {
            shift = after(line, "$shift$");
            // Keeps an empty $shift$ line apart from none at all: the first gives a blank line,
            // the second "$NOSHIFTS$".
            hasShift = true;
        } else if (startsWith(line, "$name$")) {
            info.nameText = after(line, "$name$");
        } else if (startsWith(line, "$fil$")) {
            std::string rest = after(line, "$fil$");
            // The last "!" ends the path, so the path may hold one itself: "A!B!C" gives "A!B".
            // Without one the path stays empty and writeHeldConfig writes nothing.
            size_t bang = rest.rfind('!');
            info.filPath = bang == std::string::npos ? std::string() : rest.substr(0, bang);
        } else if (line == "$END$") {
            info.endBlock = true;
        }
    }
    info.launchBlock = info.command + "\n";
    if (info.jukebox) info.launchBlock += "$jukebox$\n";
    info.launchBlock += remap + "\n";
    info.launchBlock += (hasShift ? shift : std::string("$NOSHIFTS$")) + "\n";
    return info;
}

// The waiting 'p' text, the display values and the generations counter stay, so the next held
// block still gets a new number.
void forgetHeldBlock(ExtensionState& state) {
    state.held = HeldBlock();
    state.configWritten = false;
}

// Returns 0 also when there is nothing to write: no block, no 'p' text, no $fil$ path, or a write
// already tried.
int writeHeldConfig(ExtensionState& state) {
    if (!state.held.present || !state.held.hasConfig || state.configWritten) return 0;
    LaunchInfo info = deriveLaunchBlock(state.held.text);
    if (info.filPath.empty()) return 0;
    // Set before the attempt, so a write that fails is not tried again at the next 't'. A new 'o'
    // or forgetHeldBlock clears it.
    state.configWritten = true;
    std::string here = dos::currentDirectory();
    if (!state.held.directory.empty() && dos::changeDirectory(state.held.directory.c_str()) != 0) {
        std::fprintf(stderr, "tlvbios: cannot enter %s\n", state.held.directory.c_str());
        return -1;
    }
    // beside the file, then in its place: a cut write leaves the old one
    int result = dos::writeWholeFile(info.filPath.c_str(), state.held.config, false) == 0 ? 0 : -1;
    if (result != 0) std::fprintf(stderr, "tlvbios: cannot write %s\n", info.filPath.c_str());
    // Goes back whether the write worked or not, as the $fil$ path is resolved from the held
    // directory only for this write.
    dos::changeDirectory(here.c_str());
    return result;
}

int64_t steadyMilliseconds() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// nowMs must come from the same clock as handOverAt, that is steadyMilliseconds. Part seconds are
// dropped: handed over at 5000 and back at 12900 gives 7. Clearing handOverAt makes a second call
// do nothing until the next 'o'.
void runCameBack(ExtensionState& state, int64_t nowMs) {
    if (state.handOverAt < 0) return;
    state.playedSeconds = static_cast<long>((nowMs - state.handOverAt) / 1000);
    state.handOverAt = -1;
}

// A request that is refused (ok false) leaves the state as it was, so each size check comes before
// the first assignment of its case.
ext::Answer handleRequest(ExtensionState& state, const ext::Request& r) {
    ext::Answer a;
    a.ok = true;
    DisplayValues& d = state.display;
    switch (r.service) {
    case 'c':
        a.bx = 0x0018;
        break;
    case 'k':
        // Asking does not clear the coin; it stays pressed until the next 'o'.
        a.bx = state.coinPressed ? 0x0018 : 0;
        break;
    case 'd':
        d.mode = r.bl;
        break;
    // The running sum is clamped at each step, so what goes past a limit is lost: centreH at 6
    // plus 5 stops at 8, and minus 5 then gives 3, not 6. A byte of 0xFF counts as -1.
    case 'e':
        // signed bytes, kept within the front-end's limits
        d.centreH = std::clamp(d.centreH + static_cast<int8_t>(r.bl), -8, 8);
        d.centreV = std::clamp(d.centreV + static_cast<int8_t>(r.bh), -16, 16);
        break;
    case 'f':
        d.scanlines = r.bl;
        break;
    case 'g':
        d.mameFlag = r.bl;
        break;
    case 'h':
        d.timingH = r.bl;
        d.timingV = r.bh;
        break;
    case 'i':
        d.scanH = r.bl;
        d.scanV = r.bh;
        break;
    case 'l':
        d.modexdelay = r.bl;
        break;
    case 'm':
        d.blocktext = r.bl;
        break;
    case 'n':
        d.jukedelay = r.bl;
        break;
    case 'o':
        if (r.block.size() > ext::kMaxCommandBlock - 1) {
            a.ok = false; // more than a block can hold: refused, nothing changes
            break;
        }
        state.held.present = true;
        state.held.text = r.block;
        state.held.directory = r.directory;
        // Takes over the waiting 'p' text and clears it below, so it belongs to this block alone.
        // An 'o' with no 'p' before it also drops the text of the block it replaces.
        state.held.hasConfig = state.hasPendingConfig;
        state.held.config = state.pendingConfig;
        state.held.generation = ++state.generations;
        state.hasPendingConfig = false;
        state.pendingConfig.clear();
        state.configWritten = false;
        state.coinPressed = false;
        state.handOverAt = steadyMilliseconds();
        state.playedSeconds = -1;
        break;
    case 'p':
        if (r.block.size() > ext::kMaxConfigText) {
            a.ok = false;
            break;
        }
        // A second 'p' before the 'o' replaces the first. The flag is separate from the text, so
        // an empty 'p' still counts as sent.
        state.hasPendingConfig = true;
        state.pendingConfig = r.block;
        break;
    case 't':
        if (state.held.present) {
            // Written before the answer goes out, so that the file is in place when the launch
            // block is used. A failure does not hold the launch block back.
            writeHeldConfig(state);
            a.text = deriveLaunchBlock(state.held.text).launchBlock;
            a.directory = state.held.directory;
        }
        break;
    case ext::kServeJukeDelay:
        a.bx = static_cast<uint16_t>(d.jukedelay);
        break;
    case ext::kServePlayed:
        // The text tells a run of 0 seconds ("0") from no run yet (empty); bx is 0 for both, and
        // stops at 65535 for longer runs.
        if (state.playedSeconds >= 0) a.text = std::to_string(state.playedSeconds);
        a.bx = static_cast<uint16_t>(std::clamp<long>(state.playedSeconds, 0, 0xFFFF));
        break;
    case ext::kServeCoinPressed:
        state.coinPressed = true;
        break;
    case ext::kServeNoRemap:
        // one line, as the front-end's log and message box take it
        a.ok = r.block.size() <= 512;
        if (a.ok) state.noRemap = r.block.substr(0, r.block.find('\n'));
        break;
    case ext::kServeTakeNoRemap:
        a.text = state.noRemap;
        // Taking the reason clears it, so it is handed out once.
        state.noRemap.clear();
        break;
    case ext::kServeDump:
        a.text = dumpText(state);
        break;
    case ext::kServeTimings:
        a.text = std::to_string(d.mode) + " " + std::to_string(d.timingH) + " " +
                 std::to_string(d.timingV) + " " + std::to_string(d.scanH) + " " +
                 std::to_string(d.scanV) + " " + std::to_string(d.centreH) + " " +
                 std::to_string(d.centreV);
        break;
    default:
        a.ok = false;
        break;
    }
    return a;
}

std::string dumpText(const ExtensionState& s) {
    std::ostringstream out;
    out << "command block:\n";
    if (s.held.present)
        out << s.held.text << (s.held.text.empty() || s.held.text.back() != '\n' ? "\n" : "")
            << "directory: " << s.held.directory << "\n";
    else
        out << "(none)\n";
    out << "p text:\n";
    const bool hasP = s.held.hasConfig || s.hasPendingConfig;
    // A waiting 'p' is newer than the held one, so it is the one shown.
    const std::string& p = s.hasPendingConfig ? s.pendingConfig : s.held.config;
    if (hasP)
        out << p << (p.empty() || p.back() != '\n' ? "\n" : "");
    else
        out << "(none)\n";
    const DisplayValues& d = s.display;
    out << "display: mode=" << d.mode << " centre=" << int(d.centreH) << "," << int(d.centreV)
        << " scanlines=" << d.scanlines << " mame=" << d.mameFlag << " timing=" << d.timingH << ","
        << d.timingV << " scan=" << d.scanH << "," << d.scanV << " modexdelay=" << d.modexdelay
        << " blocktext=" << d.blocktext << " jukedelay=" << d.jukedelay
        << " coin=" << (s.coinPressed ? 1 : 0) << "\n";
    if (!s.noRemap.empty()) out << "not remapped: " << s.noRemap << "\n";
    // a game's own mode changes get the output's timings (none on a VGA
    // monitor), the position and the MAME flag; the scan lines were asked
    // for the menu's mode set only and taken back after it
    static const char* const kOutputs[3] = {"standard VGA", "arcade monitor / NTSC", "PAL TV"};
    // mode is whatever byte 'd' brought, up to 255, so it is checked before it indexes the three
    // names.
    out << "game run: output=" << (d.mode >= 0 && d.mode <= 2 ? kOutputs[d.mode] : "unknown");
    if (d.mode == 1 || d.mode == 2)
        out << " timing=" << d.timingH << "," << d.timingV;
    else
        out << " timing=none";
    out << " scan=" << d.scanH << "," << d.scanV << " position=" << d.centreH << "," << d.centreV
        << " scanlines=" << d.scanlines << " mame=" << d.mameFlag << " modexdelay=" << d.modexdelay
        << " blocktext=" << d.blocktext << "\n";
    return out.str();
}
