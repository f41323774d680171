// The launcher's keyboard on Linux: grabbed evdev keyboards deliver set-1
// bytes to the launcher's handler, a uinput keyboard gives the emulator what
// the handler passes on, and a small 8042 model loops injected bytes back.
#pragma once

#include "platform/dos/dos.h"

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace kbd {

// ---- set-1 bytes ----

// The set-1 bytes of a Linux key event (E0h prefix included); 0 when the key
// has none.
int set1FromKey(int code, bool pressed, uint8_t out[2]);

// Turns set-1 bytes back into key events.
struct Set1Decoder {
    bool e0 = false;
    // True when the byte completes a key: its Linux code and press/release.
    bool decode(uint8_t byte, int& code, bool& pressed);
};

// ---- the 8042 model ----

// Bytes written to the controller come back as interrupts of their own, in
// order, before the next real key.
struct Controller8042 {
    std::deque<uint8_t> queue;
    void write(uint8_t byte) { queue.push_back(byte); }
    // Runs the interrupt for a real byte, then for every byte the controller holds.
    void deliver(uint8_t byte, const std::function<void(uint8_t)>& interrupt);
};

// ---- the host ----

struct Host {
    struct Device {
        int fd = -1;
        std::string path;
        bool grabbed = false;
    };
    std::vector<Device> devices;
    int virtualFd = -1;
    int hotplugFd = -1;
    bool fake = false;
    std::set<int> held; // keys the virtual keyboard holds down
    Set1Decoder decoder;
    bool passPending = false; // events passed on unchanged since the last report

    // Game pads: read beside the emulator, never grabbed. With padEscape
    // (start12esc) two start buttons held together for kPadEscapeHold give
    // Escape, as a byte for the handler, released when they come up.
    struct Pad {
        int fd = -1;
        std::string path;
    };
    std::vector<Pad> pads;
    bool padEscape = false;
    std::set<std::pair<int, int>> startsHeld; // (pad fd, button)
    bool startsTiming = false, escapeSent = false;
    std::chrono::steady_clock::time_point startsSince{};
};

constexpr std::chrono::milliseconds kPadEscapeHold{1000};

// The buttons of a pad that count as start: Start and Select (BTN_START,
// BTN_SELECT); on a stick without them its 9th and 10th buttons
// (BTN_BASE3, BTN_BASE4), the start buttons of USB encoders.
bool isStartButton(int code);

// The virtual keyboard's device: TALVOREN_UINPUT, else /dev/uinput.
const char* uinputPath();

// What the launcher would find in /dev/input, without taking anything: each
// event device, what it is, and why it could not be opened.
struct InputDevice {
    std::string path, name; // the name from the device, else from sysfs
    bool keyboard = false, pad = false;
    std::string refused; // empty when it opened
};
std::vector<InputDevice> surveyInputDevices();

// Grabs every keyboard (keys, no absolute axes, not our own virtual one),
// after waiting a little until no key is down, opens the game pads without
// grabbing them, and creates the virtual keyboard. False with the reason
// when the devices cannot be had (neither a keyboard nor a pad).
bool openHost(Host& host, std::string& why);
// The stand-in for tests: each device fd delivers input_event records, the
// virtual keyboard's events go to virtualFd.
void openFakeHost(Host& host, const std::vector<int>& deviceFds, int virtualFd);
// Opens a FIFO or file for the stand-in (read and write, so that a FIFO
// without a writer does not hang up).
int openFakeDevice(const char* path);
// Opens the file the stand-in's virtual keyboard appends its events to
// (made when missing, for this user only); no name: they go nowhere.
int openFakeOutput(const char* path);
void emitByte(Host& host, uint8_t byte);
// Releases every key the virtual keyboard still holds down.
void releaseHeld(Host& host);
// Lets the devices go and removes the virtual keyboard.
void closeHost(Host& host);

// Waits for a started command in a poll loop over the devices, the program
// and the jukebox timer. Each real key byte goes to onByte; a non-zero
// jukeboxSeconds ends the game that long after it started unless stopTimer
// has said yes (SIGTERM to its process group, SIGKILL 2 seconds later).
// SIGTERM or SIGINT to the launcher ends the game too. Returns when it ended.
void waitForCommand(Host* host, dos::CommandProcess& proc, int jukeboxSeconds,
                    const std::function<void(uint8_t)>& onByte,
                    const std::function<bool()>& stopTimer);

// Adds a pad (or its stand-in) that is read and never grabbed.
void addPad(Host& host, int fd, const std::string& path);
// Reads a pad's events into the start buttons it holds, then looks at the
// combination (onByte gets 01h, later 81h).
void readPad(Host& host, int fd, const std::function<void(uint8_t)>& onByte);
// The combination at time now: Escape when two start buttons have been held
// long enough. The milliseconds until it would fire, -1 when nothing waits.
int checkPadEscape(Host& host, std::chrono::steady_clock::time_point now,
                   const std::function<void(uint8_t)>& onByte);

// Reads what a device fd holds, in order: key bytes to onByte; keys without
// a set-1 byte, mouse buttons, motion and every other event the handler does
// not handle straight on to the virtual keyboard, unchanged.
void readDevice(Host& host, int fd, const std::function<void(uint8_t)>& onByte);
void readDevice(Host& host, int fd, std::vector<uint8_t>& out);

// The system log, for what the console must not show.
void systemLog(const char* message);

} // namespace kbd
