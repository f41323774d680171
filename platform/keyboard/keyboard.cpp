/*
 * While a launched program runs, this code grabs the evdev keyboards, turns their key events into
 * PC set 1 bytes for a callback, and puts keys back into the system through a uinput device.
 * openHost makes the virtual device and then takes the keyboards, waitForCommand polls everything
 * until the command ends, and closeHost gives it all back. Bytes handed to emitByte are decoded to
 * Linux key codes again, and events without a set 1 byte go straight to the virtual device.
 * Devices taken as pads are only read: two start buttons held together become Escape. The Host
 * carries the shared state: descriptors, keys down on the virtual device and the pad timing.
 */
#include "platform/keyboard/keyboard.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <linux/input.h>
#include <linux/uinput.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <syslog.h>
#include <thread>
#include <unistd.h>

namespace kbd {

namespace {

// isKeyboard, isPad and the survey know our own device by this name. Without that test a rescan
// would grab the virtual keyboard and feed its output back in as input.
constexpr const char* kVirtualName = "Talvoren launcher keyboard";

// Keys that set 1 sends behind an E0h prefix.
struct Extended {
    int code;
    uint8_t byte;
};
// Read in both directions: set1FromKey searches by code, Set1Decoder by byte, so neither column
// may hold a value twice. The byte is the make code; the release bit 80h is added by the caller.
const Extended kExtended[] = {
    {KEY_KPENTER, 0x1C},   {KEY_RIGHTCTRL, 0x1D}, {KEY_KPSLASH, 0x35}, {KEY_SYSRQ, 0x37},
    {KEY_RIGHTALT, 0x38},  {KEY_HOME, 0x47},      {KEY_UP, 0x48},      {KEY_PAGEUP, 0x49},
    {KEY_LEFT, 0x4B},      {KEY_RIGHT, 0x4D},     {KEY_END, 0x4F},     {KEY_DOWN, 0x50},
    {KEY_PAGEDOWN, 0x51},  {KEY_INSERT, 0x52},    {KEY_DELETE, 0x53},  {KEY_LEFTMETA, 0x5B},
    {KEY_RIGHTMETA, 0x5C}, {KEY_COMPOSE, 0x5D},
};

// The handler does no more than set this flag; waitForCommand looks at it once a round and does
// the real work outside the signal.
volatile sig_atomic_t stopRequested = 0;
void onStop(int) {
    stopRequested = 1;
}

// The kernel fills these maps as arrays of long. With 64-bit longs KEY_F12 (88) is bit 24 of word
// 1.
bool testBit(const unsigned long* bits, int n) {
    return (bits[n / (8 * sizeof(long))] >> (n % (8 * sizeof(long)))) & 1;
}

void writeEvent(int fd, int type, int code, int value) {
    struct input_event ev;
    std::memset(&ev, 0, sizeof ev);
    ev.type = static_cast<uint16_t>(type);
    ev.code = static_cast<uint16_t>(code);
    ev.value = value;
    [[maybe_unused]] ssize_t w = write(fd, &ev, sizeof ev);
}

// Each key closes with its own SYN_REPORT, so readers get it at once. The held set follows what
// the virtual device has down, for releaseHeld; a repeated press leaves it unchanged.
void emitKey(Host& host, int code, bool pressed) {
    if (host.virtualFd < 0) return;
    writeEvent(host.virtualFd, EV_KEY, code, pressed ? 1 : 0);
    writeEvent(host.virtualFd, EV_SYN, SYN_REPORT, 0);
    if (pressed)
        host.held.insert(code);
    else
        host.held.erase(code);
}

// A keyboard has keys of the main block and no absolute axes (a game pad
// with axes stays with the emulator).
bool isKeyboard(int fd) {
    unsigned long ev[1] = {0};
    // The division rounds down, hence the extra word: KEY_MAX is 767, so 64-bit longs give 11 + 1
    // = 12 words, room for bits 0 to 767.
    unsigned long keys[KEY_MAX / (8 * sizeof(long)) + 1] = {0};
    unsigned long abs[ABS_MAX / (8 * sizeof(long)) + 1] = {0};
    if (ioctl(fd, EVIOCGBIT(0, sizeof ev), ev) < 0 || !testBit(ev, EV_KEY)) return false;
    ioctl(fd, EVIOCGBIT(EV_KEY, sizeof keys), keys);
    ioctl(fd, EVIOCGBIT(EV_ABS, sizeof abs), abs);
    if (testBit(ev, EV_ABS))
        for (unsigned long a : abs)
            if (a) return false;
    // One key between Escape (1) and F12 (88) is enough, the same range that set1FromKey sends as
    // a single byte.
    for (int k = KEY_ESC; k <= KEY_F12; ++k)
        if (testBit(keys, k)) {
            char name[128] = "";
            ioctl(fd, EVIOCGNAME(sizeof name), name);
            return std::strcmp(name, kVirtualName) != 0; // never our own
        }
    return false;
}

// A game pad or stick: joystick or pad buttons, and not a keyboard.
bool isPad(int fd) {
    // It does not look for keyboard keys itself: callers ask isKeyboard first. Mouse buttons lie
    // below BTN_JOYSTICK, so a plain mouse is no pad.
    unsigned long ev[1] = {0};
    unsigned long keys[KEY_MAX / (8 * sizeof(long)) + 1] = {0};
    if (ioctl(fd, EVIOCGBIT(0, sizeof ev), ev) < 0 || !testBit(ev, EV_KEY)) return false;
    ioctl(fd, EVIOCGBIT(EV_KEY, sizeof keys), keys);
    for (int b = BTN_JOYSTICK; b <= BTN_THUMBR; ++b)
        if (testBit(keys, b)) {
            char name[128] = "";
            ioctl(fd, EVIOCGNAME(sizeof name), name);
            return std::strcmp(name, kVirtualName) != 0; // ours has every button
        }
    return false;
}

// EVIOCGKEY gives the keys down now, where EVIOCGBIT gives the keys a device has. A failed query
// counts as nothing down, so it cannot hold up the wait in addKeyboards.
bool anyKeyDown(int fd) {
    unsigned long keys[KEY_MAX / (8 * sizeof(long)) + 1] = {0};
    if (ioctl(fd, EVIOCGKEY(sizeof keys), keys) < 0) return false;
    for (unsigned long k : keys)
        if (k) return true;
    return false;
}

// Keeps a rescan from opening a device a second time.
bool known(const Host& host, const std::string& path) {
    for (const Host::Device& d : host.devices)
        if (d.path == path) return true;
    for (const Host::Pad& p : host.pads)
        if (p.path == path) return true;
    return false;
}

// The first device that could not be opened goes to *refused ("PATH: why").
void addKeyboards(Host& host, bool waitForRelease, std::string* refused = nullptr) {
    // Runs at opening and again after each hotplug notice. With waitForRelease a keyboard gets up
    // to 200 x 10 ms, two seconds, to have no key down before the grab; after it the release would
    // no longer reach the other readers.
    DIR* dir = opendir("/dev/input");
    if (!dir) return;
    while (struct dirent* e = readdir(dir)) {
        if (std::strncmp(e->d_name, "event", 5) != 0) continue;
        std::string path = std::string("/dev/input/") + e->d_name;
        if (known(host, path)) continue;
        int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) {
            if (refused && refused->empty()) *refused = path + ": " + std::strerror(errno);
            continue;
        }
        if (!isKeyboard(fd)) {
            if (isPad(fd))
                addPad(host, fd, path); // stays the emulator's: not grabbed
            else
                close(fd);
            continue;
        }
        // the Start key that launched the game must not stay down
        for (int i = 0; waitForRelease && i < 200 && anyKeyDown(fd); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        Host::Device d;
        d.fd = fd;
        d.path = path;
        // From here the keyboard's events come to this descriptor alone. When the grab fails the
        // device is still read, and the flag keeps closeHost from undoing a grab that was never
        // made.
        d.grabbed = ioctl(fd, EVIOCGRAB, 1) == 0;
        host.devices.push_back(d);
    }
    closedir(dir);
}

// A pad pulled out: closed, and what it held let go.
void dropPad(Host& host, int fd) {
    // The entries go with the pad, since the system can give the same descriptor number to a later
    // device. If an Escape was down, the next checkPadEscape sees too few buttons and lifts it.
    for (auto it = host.startsHeld.begin(); it != host.startsHeld.end();)
        it = it->first == fd ? host.startsHeld.erase(it) : std::next(it);
    for (auto it = host.pads.begin(); it != host.pads.end(); ++it)
        if (it->fd == fd) {
            // A fake host's descriptors stay the caller's.
            if (!host.fake) close(fd);
            host.pads.erase(it);
            return;
        }
}

// A pidfd turns readable when its process ends, so poll wakes at once. On -1 waitForCommand falls
// back to looking every 100 ms.
int pidFd(int pid) {
#ifdef SYS_pidfd_open
    return static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
#else
    return -1;
#endif
}

} // namespace

// Linux numbers the keys 1 to 88 as set 1 does, so the code is the byte: KEY_A (30) gives 1Eh down
// and 9Eh up. Other keys need the table: KEY_UP gives E0h 48h, then E0h C8h. Returns how many
// bytes were written, 0 when the key has none.
int set1FromKey(int code, bool pressed, uint8_t out[2]) {
    uint8_t release = pressed ? 0 : 0x80;
    if (code >= 1 && code <= 88) {
        out[0] = static_cast<uint8_t>(code | release);
        return 1;
    }
    for (const Extended& x : kExtended)
        if (x.code == code) {
            out[0] = 0xE0;
            out[1] = static_cast<uint8_t>(x.byte | release);
            return 2;
        }
    return 0;
}

// True only when a byte completes a key; code and pressed count only then. E0h is remembered for
// the next call: E0h followed by C8h gives KEY_UP released.
bool Set1Decoder::decode(uint8_t byte, int& code, bool& pressed) {
    if (byte == 0xE0) {
        e0 = true;
        return false;
    }
    bool extended = e0;
    // The prefix holds for one byte, also when that byte turns out to name no key.
    e0 = false;
    pressed = !(byte & 0x80);
    int key = byte & 0x7F;
    if (extended) {
        for (const Extended& x : kExtended)
            if (x.byte == key) {
                code = x.code;
                return true;
            }
        return false; // the fake shifts around Print Screen and the like
    }
    if (key == 0) return false;
    code = key;
    return true;
}

// The queue is tested again after every interrupt, so bytes queued during a call go out too, in
// order. Each is taken off before its call.
void Controller8042::deliver(uint8_t byte, const std::function<void(uint8_t)>& interrupt) {
    interrupt(byte);
    while (!queue.empty()) {
        uint8_t b = queue.front();
        queue.pop_front();
        interrupt(b);
    }
}

// Looks without grabbing. A device that cannot be opened is still listed, with the reason in
// refused and neither kind set.
std::vector<InputDevice> surveyInputDevices() {
    std::vector<InputDevice> found;
    DIR* dir = opendir("/dev/input");
    if (!dir) return found;
    while (struct dirent* e = readdir(dir)) {
        if (std::strncmp(e->d_name, "event", 5) != 0) continue;
        InputDevice d;
        d.path = std::string("/dev/input/") + e->d_name;
        int fd = open(d.path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) {
            d.refused = std::strerror(errno);
            // sysfs tells every user the name
            std::ifstream in(std::string("/sys/class/input/") + e->d_name + "/device/name");
            std::getline(in, d.name);
        } else {
            char name[128] = "";
            ioctl(fd, EVIOCGNAME(sizeof name), name);
            d.name = name;
            d.keyboard = isKeyboard(fd);
            d.pad = !d.keyboard && isPad(fd);
            close(fd);
        }
        if (d.name != kVirtualName) found.push_back(d);
    }
    closedir(dir);
    // readdir keeps no useful order. Paths sort as text, so event10 comes before event2.
    std::sort(found.begin(), found.end(),
              [](const InputDevice& a, const InputDevice& b) { return a.path < b.path; });
    return found;
}

const char* uinputPath() {
    const char* path = std::getenv("TALVOREN_UINPUT");
    return path && *path ? path : "/dev/uinput";
}

// The virtual keyboard comes before the grabs, so typing has a way out once the real keyboards are
// taken. On failure the reason is in why and what was opened is closed again.
bool openHost(Host& host, std::string& why) {
    host = Host();
    int fd = open(uinputPath(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        why = std::string(uinputPath()) + ": " + std::strerror(errno);
        return false;
    }
    // keys and buttons of every kind, and motion: a keyboard that is also a
    // pointer (a touchpad's buttons, an encoder's trackball) keeps working
    ioctl(fd, UI_SET_EVBIT, EV_KEY);
    ioctl(fd, UI_SET_EVBIT, EV_SYN);
    ioctl(fd, UI_SET_EVBIT, EV_REL);
    // The kernel drops events whose code was not declared, and declaring must be done before
    // UI_DEV_CREATE.
    for (int k = 1; k < KEY_MAX; ++k)
        ioctl(fd, UI_SET_KEYBIT, k);
    for (int r = 0; r < REL_MAX; ++r)
        ioctl(fd, UI_SET_RELBIT, r);
    struct uinput_setup setup;
    std::memset(&setup, 0, sizeof setup);
    setup.id.bustype = BUS_VIRTUAL;
    setup.id.vendor = 0x5456; // "TV"
    setup.id.product = 0x0001;
    std::snprintf(setup.name, sizeof setup.name, "%s", kVirtualName);
    if (ioctl(fd, UI_DEV_SETUP, &setup) < 0 || ioctl(fd, UI_DEV_CREATE) < 0) {
        why = std::string("cannot create the virtual keyboard: ") + std::strerror(errno);
        close(fd);
        return false;
    }
    host.virtualFd = fd;
    // The watch is set before the scan, so a device that appears in between is not missed.
    // IN_ATTRIB brings a second try when a new node's rights change. Without inotify the host
    // still works, but finds no later devices.
    host.hotplugFd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (host.hotplugFd >= 0) inotify_add_watch(host.hotplugFd, "/dev/input", IN_CREATE | IN_ATTRIB);
    std::string refused;
    addKeyboards(host, true, &refused);
    // A pad alone is enough to go on. With neither, the first refused device tells more than "not
    // found" would.
    if (host.devices.empty() && host.pads.empty()) {
        why = refused.empty() ? "no keyboard or game pad found in /dev/input" : refused;
        closeHost(host);
        return false;
    }
    return true;
}

// The devices are marked as grabbed though no ioctl is made; closeHost clears the mark but leaves
// the descriptors open.
void openFakeHost(Host& host, const std::vector<int>& deviceFds, int virtualFd) {
    host = Host();
    host.fake = true;
    for (int fd : deviceFds)
        host.devices.push_back({fd, "fake", true});
    host.virtualFd = virtualFd;
}

int openFakeDevice(const char* path) {
    // Should the path be a FIFO, opening for both directions neither waits for a writer nor reads
    // end of file when one leaves.
    return open(path, O_RDWR | O_NONBLOCK | O_CLOEXEC);
}

int openFakeOutput(const char* path) {
    if (!path || !*path) return open("/dev/null", O_WRONLY | O_CLOEXEC);
    return open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
}

void emitByte(Host& host, uint8_t byte) {
    int code = 0;
    bool pressed = false;
    if (host.decoder.decode(byte, code, pressed)) emitKey(host, code, pressed);
}

void releaseHeld(Host& host) {
    // A copy, because emitKey erases from host.held while the loop runs.
    std::set<int> keys = host.held;
    for (int k : keys)
        emitKey(host, k, false);
}

void closeHost(Host& host) {
    if (!host.fake)
        for (Host::Pad& p : host.pads)
            close(p.fd);
    host.pads.clear();
    host.startsHeld.clear();
    for (Host::Device& d : host.devices) {
        if (host.fake) {
            d.grabbed = false;
            continue;
        }
        if (d.grabbed) ioctl(d.fd, EVIOCGRAB, 0);
        d.grabbed = false;
        close(d.fd);
    }
    if (!host.fake) {
        host.devices.clear();
        if (host.virtualFd >= 0) {
            ioctl(host.virtualFd, UI_DEV_DESTROY);
            close(host.virtualFd);
        }
        if (host.hotplugFd >= 0) close(host.hotplugFd);
        // With the lists empty and both descriptors at -1, a second closeHost finds nothing to
        // close.
        host.virtualFd = host.hotplugFd = -1;
    }
}

// Takes up to 64 events; the rest stay readable for the next poll. Motion is copied event by event
// and closed by one report: X, Y and SYN in give X, Y and SYN out, with passPending remembering
// that a report is due.
void readDevice(Host& host, int fd, const std::function<void(uint8_t)>& onByte) {
    struct input_event ev[64];
    ssize_t n = read(fd, ev, sizeof ev);
    if (n <= 0) return;
    for (size_t i = 0; i < static_cast<size_t>(n) / sizeof ev[0]; ++i) {
        const struct input_event& e = ev[i];
        if (e.type == EV_SYN) {
            // the report of what went on unchanged; keys make their own
            if (host.passPending && e.code == SYN_REPORT) {
                writeEvent(host.virtualFd, EV_SYN, SYN_REPORT, 0);
                host.passPending = false;
            }
            continue;
        }
        if (e.type == EV_MSC) continue; // the scan code beside a key event
        if (e.type != EV_KEY) {
            // motion and everything else the hook does not handle: unchanged
            if (host.virtualFd >= 0) writeEvent(host.virtualFd, e.type, e.code, e.value);
            host.passPending = true;
            continue;
        }
        uint8_t bytes[2];
        // a held key repeats its make code, as a PC keyboard does
        int count = set1FromKey(e.code, e.value != 0, bytes);
        if (count == 0) {
            emitKey(host, e.code, e.value != 0); // no set-1 byte (mouse buttons too): unchanged
            continue;
        }
        for (int b = 0; b < count; ++b)
            onByte(bytes[b]);
    }
}

bool isStartButton(int code) {
    return code == BTN_START || code == BTN_SELECT || code == BTN_BASE3 || code == BTN_BASE4;
}

// The host keeps the descriptor: for a real one, dropPad or closeHost closes it.
void addPad(Host& host, int fd, const std::string& path) {
    host.pads.push_back({fd, path});
}

void readPad(Host& host, int fd, const std::function<void(uint8_t)>& onByte) {
    struct input_event ev[64];
    ssize_t n = read(fd, ev, sizeof ev);
    // The division is signed, so a failed read (-1) gives 0 events and the loop is skipped.
    for (ssize_t i = 0; i < n / static_cast<ssize_t>(sizeof ev[0]); ++i) {
        const struct input_event& e = ev[i];
        if (e.type != EV_KEY || !isStartButton(e.code)) continue;
        if (e.value != 0)
            host.startsHeld.insert({fd, e.code});
        else
            host.startsHeld.erase({fd, e.code});
    }
    // Checked right after the events, so the hold starts and the Escape comes up without waiting
    // for the next round.
    checkPadEscape(host, std::chrono::steady_clock::now(), onByte);
}

// Entries are pairs of pad and button, so one button on each of two pads counts as well. Returns
// the milliseconds until the Escape falls due, for use as a poll timeout, or -1 when there is
// nothing to wait for.
int checkPadEscape(Host& host, std::chrono::steady_clock::time_point now,
                   const std::function<void(uint8_t)>& onByte) {
    if (host.startsHeld.size() < 2) {
        host.startsTiming = false;
        if (host.escapeSent) onByte(0x81); // Escape comes up with the buttons
        host.escapeSent = false;
        return -1;
    }
    // Once sent, Escape stays down and is not repeated until fewer than two buttons are held.
    if (!host.padEscape || host.escapeSent) return -1;
    if (!host.startsTiming) {
        host.startsTiming = true;
        host.startsSince = now;
    }
    auto held = std::chrono::duration_cast<std::chrono::milliseconds>(now - host.startsSince);
    // One millisecond over, so the poll ends after the hold is complete and not just short of it:
    // 40 ms left returns 41.
    if (held < kPadEscapeHold) return static_cast<int>((kPadEscapeHold - held).count()) + 1;
    host.escapeSent = true;
    onByte(0x01);
    return -1;
}

void readDevice(Host& host, int fd, std::vector<uint8_t>& out) {
    readDevice(host, fd, [&out](uint8_t b) { out.push_back(b); });
}

// With a null host no input is read; the command is only timed, stopped and waited for. The
// earlier signal handlers are put back at the end.
void waitForCommand(Host* host, dos::CommandProcess& proc, int jukeboxSeconds,
                    const std::function<void(uint8_t)>& onByte,
                    const std::function<bool()>& stopTimer) {
    struct sigaction sa, oldTerm, oldInt;
    std::memset(&sa, 0, sizeof sa);
    sa.sa_handler = onStop;
    sigaction(SIGTERM, &sa, &oldTerm);
    sigaction(SIGINT, &sa, &oldInt);
    stopRequested = 0;
    using Clock = std::chrono::steady_clock;
    // Set once for the whole command: a batch file's later programs do not start the jukebox time
    // anew. killAt means something only once termSent is true.
    Clock::time_point start = Clock::now(), killAt{};
    bool termSent = false;
    int gamePid = proc.finished ? -1 : proc.pid;
    int gameFd = gamePid > 0 ? pidFd(gamePid) : -1;
    while (!dos::commandFinished(proc, false)) {
        if (proc.pid != gamePid) {
            // a batch file's next program: watched and timed like the first
            if (gameFd >= 0) close(gameFd);
            gamePid = proc.pid;
            gameFd = pidFd(gamePid);
        }
        // SIGTERM goes out once, for a stop or for the jukebox time, and leaves two seconds. After
        // that SIGKILL is sent every round until the command is finished.
        if (stopRequested && !termSent) {
            dos::signalCommand(proc, SIGTERM);
            termSent = true;
            killAt = Clock::now() + std::chrono::seconds(2);
        }
        if (!termSent && jukeboxSeconds > 0 && !stopTimer() &&
            Clock::now() - start >= std::chrono::seconds(jukeboxSeconds)) {
            dos::signalCommand(proc, SIGTERM);
            termSent = true;
            killAt = Clock::now() + std::chrono::seconds(2);
        }
        if (termSent && Clock::now() >= killAt) dos::signalCommand(proc, SIGKILL);
        // Built anew each round, as devices come and go. The order is keyboards, hotplug, pads,
        // program: two keyboards, the hotplug watch and one pad make firstPad 3 and the program's
        // entry 4.
        std::vector<struct pollfd> fds;
        size_t firstPad = 0;
        int padWait = -1;
        if (host) {
            for (const Host::Device& d : host->devices)
                fds.push_back({d.fd, POLLIN, 0});
            if (host->hotplugFd >= 0) fds.push_back({host->hotplugFd, POLLIN, 0});
            firstPad = fds.size();
            for (const Host::Pad& p : host->pads)
                fds.push_back({p.fd, POLLIN, 0});
            // Asked before every poll because a hold running out makes no event; the returned wait
            // cuts the timeout short.
            padWait = checkPadEscape(*host, Clock::now(), onByte);
        }
        if (gameFd >= 0) fds.push_back({gameFd, POLLIN, 0});
        // without a pollable program, look again every tenth of a second
        int timeout = gameFd >= 0 && jukeboxSeconds == 0 && !termSent ? -1 : 100;
        if (padWait >= 0 && (timeout < 0 || padWait < timeout)) timeout = padWait;
        // A signal ends poll with EINTR. The revents are still 0 then, so nothing is read and the
        // next round sees stopRequested.
        if (poll(fds.data(), fds.size(), timeout) < 0 && errno != EINTR) break;
        // Counted before the loop: dropPad and addKeyboards change host->pads on the way, while
        // the indexes belong to the list that was polled.
        size_t pads = host ? host->pads.size() : 0;
        for (size_t i = 0; i < fds.size(); ++i) {
            const struct pollfd& p = fds[i];
            if (host && i >= firstPad && i < firstPad + pads) {
                // Events still waiting are read before a vanished pad is dropped.
                if (p.revents & POLLIN) readPad(*host, p.fd, onByte);
                if (p.revents & (POLLHUP | POLLERR | POLLNVAL)) dropPad(*host, p.fd);
                continue;
            }
            if (!(p.revents & POLLIN) || !host || p.fd == gameFd) continue;
            if (p.fd == host->hotplugFd) {
                // What the notices say is not used, as the whole directory is scanned again. They
                // are drained so that poll does not report them once more.
                char buf[4096];
                while (read(host->hotplugFd, buf, sizeof buf) > 0) {
                }
                std::this_thread::sleep_for(
                    std::chrono::milliseconds(50)); // let udev set the rights
                // No waiting for released keys here: it could hold up all other input for two
                // seconds.
                addKeyboards(*host, false);
                continue;
            }
            readDevice(*host, p.fd, onByte); // in order with what passes unchanged
        }
    }
    if (gameFd >= 0) close(gameFd);
    sigaction(SIGTERM, &oldTerm, nullptr);
    sigaction(SIGINT, &oldInt, nullptr);
}

void systemLog(const char* message) {
    openlog("tlvlaunch", LOG_PID, LOG_USER);
    // The message goes through "%s", so a percent sign in it is not taken as a format.
    syslog(LOG_WARNING, "%s", message);
    closelog();
}

} // namespace kbd
