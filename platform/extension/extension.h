// The resident extension, reached on DOS through INT 10h AH=FFh, is the
// tlvbios program here: one request per connection over a Unix socket in the
// runtime directory. This is the wire both sides speak.
#pragma once

#include <cstdint>
#include <string>

namespace ext {

// Letters of our own, beside the services of the extension interface.
enum : char {
    kServeJukeDelay = 'N',   // BX = the jukedelay last given with 'n'
    kServeCoinPressed = 'K', // the launcher saw the coin key during a jukebox run
    kServeDump = 'D',        // the text of `tlvbios dump`
    kServeNoRemap = 'R',     // the launcher could not remap the keys: why (the block)
    kServeTakeNoRemap = 'W', // the front-end takes that reason (the text), once
    kServePlayed = 'S',      // the seconds from the last hand-over to the return, as text
    // the display values held ("mode h v scanh scanv centreh centrev"): the
    // display layer sets the monitor's modelines from them
    kServeTimings = 'V',
};

constexpr uint32_t kMaxCommandBlock = 8192; // bytes, the NUL included
constexpr uint32_t kMaxConfigText = 1 << 20;

struct Request {
    char service = 0;
    uint8_t bl = 0, bh = 0;
    std::string directory; // 'o': the caller's current directory, DOS form
    std::string block;     // 'o' and 'p': the text, without its NUL
};

struct Answer {
    bool ok = false; // false: refused or no extension
    uint16_t bx = 0;
    std::string text;      // 't': the launch block; 'D': the dump
    std::string directory; // 't': where the launcher is to run
};

// The user's directory of cycles: $XDG_RUNTIME_DIR/talvoren, else
// $XDG_STATE_HOME/talvoren, else ~/.local/state/talvoren (relative values
// are ignored). Never /tmp: no other user can make these first. Empty
// without a home.
std::string userRuntimeDirectory();
// The directory of one cabinet's cycle inside the user's ("NAME-HASH" of
// the cabinet's real path), so that two cabinets never share a socket.
std::string cabinetRuntimeDirectory(const std::string& cabinetHostDir);
// TALVOREN_RUNTIME_DIR when set (a relative one from drive C), else the
// cabinet directory of drive C: the same wherever the program stands.
std::string runtimeDirectory();
std::string socketPath();

// A runtime directory is ours only when it is a real directory (not a
// link), owned by this user, with mode 0700; one inside the user's
// directory of cycles needs that directory to be so too. False with the
// reason.
bool checkRuntimeDirectory(const std::string& dir, std::string& why);
// Makes the directory (and missing parents) with mode 0700, then checks it.
bool prepareRuntimeDirectory(const std::string& dir, std::string& why);

// One call. False when no extension answered; lastCallError() says why when
// there is more to say than "nothing listens".
bool call(const Request& request, Answer& answer);
// Told of every call an extension answered, in the caller's process: the
// display layer follows 'f' (hardware scan lines at the next mode set), a
// test sees what the front-end sent. A few observers at once; false when
// there is no room.
using CallObserver = void (*)(const Request& request, const Answer& answer);
bool addCallObserver(CallObserver observer);
void removeCallObserver(CallObserver observer);
const std::string& lastCallError();

// The wire: both directions are a small header and two texts.
std::string encodeRequest(const Request& r);
std::string encodeAnswer(const Answer& a);
// Reads a whole message from a socket; false when short, oversized or bad.
bool readRequest(int fd, Request& r, std::string& error);
// A request from the bytes received so far: Complete (and consumed),
// Incomplete (wait for more), or Bad (oversized: refuse it).
enum class Parse { Complete, Incomplete, Bad };
Parse parseRequest(const std::string& bytes, Request& r);
bool readAnswer(int fd, Answer& a);
bool writeAll(int fd, const std::string& bytes);

} // namespace ext
