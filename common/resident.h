// The services of Talvoren BIOS Extensions, the resident program both
// programs call (INT 10h, AH = FFh, service letter in AL).
#pragma once

#include <string>

constexpr int kResidentYes = 0x0018;

// One call with BL and BH; returns BX, or -1 when no extension answered or
// it refused the call.
int residentCall(char service, int bl = 0, int bh = 0);
// 'c': the extension is loaded.
bool residentPresent();
// Why the last call found no extension, when there is more to say than that
// none runs (a runtime directory or server not believed); else empty.
std::string residentError();
// 'o' (command block) or 'p' (configuration text). An 'o' also carries the
// current directory, where the launcher is to run. Returns 0 or -1.
int residentSendBlock(char service, const std::string& text);
// 't': the launch block and the directory of the last 'o'. Returns 0 or -1.
int residentLaunchBlock(std::string& text, std::string& directory);
// The jukedelay last told with 'n' (0 when none).
int residentJukeDelay();
// The launcher tells of a coin press during a jukebox run.
int residentCoinPressed();
// The launcher tells why it ran the game without the keys remapped; the
// next front-end start takes the reason (empty when there is none), once.
int residentNoRemap(const std::string& why);
std::string residentTakeNoRemap();
// The seconds from the last hand-over to this return start, as the
// extension saw them; -1 when it saw none come back.
long residentPlayedSeconds();
