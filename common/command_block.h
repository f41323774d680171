// The command block the front-end hands to the resident extension, and the
// launch block the launcher reads back.
#pragma once

#include <cstdint>
#include <string>

constexpr int kBlockSize = 8192;  // a block holds at most 8191 characters
constexpr int kPieceSize = 1040;  // the scratch buffer of one append
constexpr int kLaunchLine = 1023; // the launcher's longest line
constexpr const char* kCommandHeader = "$$Talvoren Command$$";

// ---- the front-end's builder (one block at a time) ----

struct CommandBlock {
    char service = 'o';
    char text[kBlockSize] = {};
    int length = 0;
};
extern CommandBlock commandBlock;

void blockBegin(char service);
// Formats one piece; it is appended only when the whole still fits.
void blockAppend(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Hands the text to the extension with the remembered letter. 0 or -1.
int blockSend();

// What the command block needs of the settings and the current emulator.
struct CommandBlockValues {
    int logging = 0;
    bool start12esc = false, shifton = false, skipnag = true;
    int shiftkey = 1;
    int coinScan = 6;              // the front-end's kcoin1 key
    uint8_t playerButtons[6] = {}; // kp1butt1..3, kp2butt1..3
    // the current emulator
    const char* emulatorName = "";
    bool isMame = true; // the built-in definition, slot 0
    bool noremap = false;
    int remaptype = 0, remapdelay = 0;
    int shift[6] = {};
};

// Writes lines 1 to 9 and sends them with 'o'. filPath and title may be
// null (no $fil$ line, no game title). Control characters inside the texts
// become blanks, so no text can start a line of its own. Returns 1.
int writeCommandBlock(const CommandBlockValues& v, const char* command, int rets,
                      const char* filPath, const char* title, bool jukebox, const char* remapList);
// The header line and "$END$": nothing is to be run.
int writeEndBlock();

// ---- the launcher's reader ----

struct LaunchReader {
    char* buffer = nullptr;
    const char* cursor = nullptr;
};
// Fetches the launch block with 't' (at most 8191 bytes, always ended).
// The directory of the last 'o' is returned too. 0 or -1.
int launchFetch(LaunchReader& r, std::string* directory = nullptr);
// Reads a given text instead (tests, and the stand-in extension).
void launchFromText(LaunchReader& r, const std::string& text);
// The next line, at most max characters; false at the end of the block.
bool launchNextLine(LaunchReader& r, char* out, int max);
void launchRelease(LaunchReader& r);

// Field k (from 1) of text, at most max characters, blanks trimmed.
void blockField(char* out, const char* text, int k, int max, char separator);
int blockItemCount(const char* text, char separator);
// Decimal with leading blanks and an optional sign; anything else is 0.
long blockNumber(const char* text);

constexpr int kRemapEntries = 44;
constexpr int kShiftEntries = 6;

struct LaunchState {
    char command[kLaunchLine + 1] = {};
    bool jukebox = false;
    bool start12esc = false;
    int remapDelay = 0;
    uint8_t shiftKey = 2, otherStart = 3;
    uint8_t coinScan = 4;
    uint8_t remapSource[kRemapEntries] = {}, remapTarget1[kRemapEntries] = {},
            remapTarget2[kRemapEntries] = {};
    uint8_t shiftSource[kShiftEntries] = {}, shiftTarget[kShiftEntries] = {},
            shiftActive[kShiftEntries] = {};
};

// Parses a fetched launch block into the launcher's tables.
void parseLaunchBlock(LaunchReader& r, LaunchState& s);
