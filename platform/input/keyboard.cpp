// The front-end's keyboard: host key events become set-1 bytes for the
// installed handler; the BIOS keyboard buffer feeds a directly run command.
#include "platform/keyboard/keyboard.h"
#include "platform/dos/dos.h"
#include "platform/input/input.h"

#include <SDL2/SDL_scancode.h>
#include <cerrno>
#include <deque>
#include <fcntl.h>
#include <linux/input-event-codes.h>
#include <poll.h>
#include <set>
#include <sys/syscall.h>
#include <unistd.h>
#include <vector>

namespace inp {

namespace {

// SDL scan codes (USB usages) and the Linux key codes of the same keys,
// whose set-1 bytes the launcher's layer already knows.
struct ScancodeKey {
    int scancode;
    int key;
};
const ScancodeKey kScancodeKeys[] = {
    {SDL_SCANCODE_A, KEY_A},
    {SDL_SCANCODE_B, KEY_B},
    {SDL_SCANCODE_C, KEY_C},
    {SDL_SCANCODE_D, KEY_D},
    {SDL_SCANCODE_E, KEY_E},
    {SDL_SCANCODE_F, KEY_F},
    {SDL_SCANCODE_G, KEY_G},
    {SDL_SCANCODE_H, KEY_H},
    {SDL_SCANCODE_I, KEY_I},
    {SDL_SCANCODE_J, KEY_J},
    {SDL_SCANCODE_K, KEY_K},
    {SDL_SCANCODE_L, KEY_L},
    {SDL_SCANCODE_M, KEY_M},
    {SDL_SCANCODE_N, KEY_N},
    {SDL_SCANCODE_O, KEY_O},
    {SDL_SCANCODE_P, KEY_P},
    {SDL_SCANCODE_Q, KEY_Q},
    {SDL_SCANCODE_R, KEY_R},
    {SDL_SCANCODE_S, KEY_S},
    {SDL_SCANCODE_T, KEY_T},
    {SDL_SCANCODE_U, KEY_U},
    {SDL_SCANCODE_V, KEY_V},
    {SDL_SCANCODE_W, KEY_W},
    {SDL_SCANCODE_X, KEY_X},
    {SDL_SCANCODE_Y, KEY_Y},
    {SDL_SCANCODE_Z, KEY_Z},
    {SDL_SCANCODE_1, KEY_1},
    {SDL_SCANCODE_2, KEY_2},
    {SDL_SCANCODE_3, KEY_3},
    {SDL_SCANCODE_4, KEY_4},
    {SDL_SCANCODE_5, KEY_5},
    {SDL_SCANCODE_6, KEY_6},
    {SDL_SCANCODE_7, KEY_7},
    {SDL_SCANCODE_8, KEY_8},
    {SDL_SCANCODE_9, KEY_9},
    {SDL_SCANCODE_0, KEY_0},
    {SDL_SCANCODE_RETURN, KEY_ENTER},
    {SDL_SCANCODE_ESCAPE, KEY_ESC},
    {SDL_SCANCODE_BACKSPACE, KEY_BACKSPACE},
    {SDL_SCANCODE_TAB, KEY_TAB},
    {SDL_SCANCODE_SPACE, KEY_SPACE},
    {SDL_SCANCODE_MINUS, KEY_MINUS},
    {SDL_SCANCODE_EQUALS, KEY_EQUAL},
    {SDL_SCANCODE_LEFTBRACKET, KEY_LEFTBRACE},
    {SDL_SCANCODE_RIGHTBRACKET, KEY_RIGHTBRACE},
    {SDL_SCANCODE_BACKSLASH, KEY_BACKSLASH},
    {SDL_SCANCODE_NONUSHASH, KEY_BACKSLASH}, // the same key position (2Bh)
    {SDL_SCANCODE_SEMICOLON, KEY_SEMICOLON},
    {SDL_SCANCODE_APOSTROPHE, KEY_APOSTROPHE},
    {SDL_SCANCODE_GRAVE, KEY_GRAVE},
    {SDL_SCANCODE_COMMA, KEY_COMMA},
    {SDL_SCANCODE_PERIOD, KEY_DOT},
    {SDL_SCANCODE_SLASH, KEY_SLASH},
    {SDL_SCANCODE_CAPSLOCK, KEY_CAPSLOCK},
    {SDL_SCANCODE_F1, KEY_F1},
    {SDL_SCANCODE_F2, KEY_F2},
    {SDL_SCANCODE_F3, KEY_F3},
    {SDL_SCANCODE_F4, KEY_F4},
    {SDL_SCANCODE_F5, KEY_F5},
    {SDL_SCANCODE_F6, KEY_F6},
    {SDL_SCANCODE_F7, KEY_F7},
    {SDL_SCANCODE_F8, KEY_F8},
    {SDL_SCANCODE_F9, KEY_F9},
    {SDL_SCANCODE_F10, KEY_F10},
    {SDL_SCANCODE_F11, KEY_F11},
    {SDL_SCANCODE_F12, KEY_F12},
    {SDL_SCANCODE_PRINTSCREEN, KEY_SYSRQ},
    {SDL_SCANCODE_SCROLLLOCK, KEY_SCROLLLOCK},
    {SDL_SCANCODE_INSERT, KEY_INSERT},
    {SDL_SCANCODE_HOME, KEY_HOME},
    {SDL_SCANCODE_PAGEUP, KEY_PAGEUP},
    {SDL_SCANCODE_DELETE, KEY_DELETE},
    {SDL_SCANCODE_END, KEY_END},
    {SDL_SCANCODE_PAGEDOWN, KEY_PAGEDOWN},
    {SDL_SCANCODE_RIGHT, KEY_RIGHT},
    {SDL_SCANCODE_LEFT, KEY_LEFT},
    {SDL_SCANCODE_DOWN, KEY_DOWN},
    {SDL_SCANCODE_UP, KEY_UP},
    {SDL_SCANCODE_NUMLOCKCLEAR, KEY_NUMLOCK},
    {SDL_SCANCODE_KP_DIVIDE, KEY_KPSLASH},
    {SDL_SCANCODE_KP_MULTIPLY, KEY_KPASTERISK},
    {SDL_SCANCODE_KP_MINUS, KEY_KPMINUS},
    {SDL_SCANCODE_KP_PLUS, KEY_KPPLUS},
    {SDL_SCANCODE_KP_ENTER, KEY_KPENTER},
    {SDL_SCANCODE_KP_1, KEY_KP1},
    {SDL_SCANCODE_KP_2, KEY_KP2},
    {SDL_SCANCODE_KP_3, KEY_KP3},
    {SDL_SCANCODE_KP_4, KEY_KP4},
    {SDL_SCANCODE_KP_5, KEY_KP5},
    {SDL_SCANCODE_KP_6, KEY_KP6},
    {SDL_SCANCODE_KP_7, KEY_KP7},
    {SDL_SCANCODE_KP_8, KEY_KP8},
    {SDL_SCANCODE_KP_9, KEY_KP9},
    {SDL_SCANCODE_KP_0, KEY_KP0},
    {SDL_SCANCODE_KP_PERIOD, KEY_KPDOT},
    {SDL_SCANCODE_NONUSBACKSLASH, KEY_102ND},
    {SDL_SCANCODE_APPLICATION, KEY_COMPOSE},
    {SDL_SCANCODE_LCTRL, KEY_LEFTCTRL},
    {SDL_SCANCODE_LSHIFT, KEY_LEFTSHIFT},
    {SDL_SCANCODE_LALT, KEY_LEFTALT},
    {SDL_SCANCODE_LGUI, KEY_LEFTMETA},
    {SDL_SCANCODE_RCTRL, KEY_RIGHTCTRL},
    {SDL_SCANCODE_RSHIFT, KEY_RIGHTSHIFT},
    {SDL_SCANCODE_RALT, KEY_RIGHTALT},
    {SDL_SCANCODE_RGUI, KEY_RIGHTMETA},
};

// A key as it travels to the handler: its byte, behind an E0h prefix or not.
struct QueuedKey {
    bool extended;
    uint8_t byte;
    int identity() const { return (extended ? 0x100 : 0) | (byte & 0x7F); }
    bool release() const { return (byte & 0x80) != 0; }
};

KeyHandler handler = nullptr;
std::deque<QueuedKey> queued;

constexpr size_t kBiosBufferKeys = 15; // 16 words, one always free
struct Keystroke {
    uint8_t scan, ascii;
};
std::deque<Keystroke> biosBuffer;

void takeHostKeys() {
    vid::serviceHost();
    vid::HostKeyEvent event;
    while (vid::takeKeyEvent(&event))
        hostKey(event);
}

int pidFd(int pid) {
#ifdef SYS_pidfd_open
    return static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
#else
    (void)pid;
    return -1;
#endif
}

// The command's standard input: the buffer's keystrokes, then end of file.
int commandInput() {
    if (biosBuffer.empty()) return open("/dev/null", O_RDONLY | O_CLOEXEC);
    std::string text;
    for (const Keystroke& k : biosBuffer)
        if (k.ascii) text += k.ascii == 0x0D ? '\n' : static_cast<char>(k.ascii);
    biosBuffer.clear();
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return -1;
    // a few bytes always fit in the pipe, so this never blocks
    [[maybe_unused]] ssize_t w = write(fds[1], text.data(), text.size());
    close(fds[1]);
    return fds[0];
}

} // namespace

int set1FromScancode(int scancode, bool down, uint8_t out[2]) {
    for (const ScancodeKey& k : kScancodeKeys)
        if (k.scancode == scancode) return kbd::set1FromKey(k.key, down, out);
    return 0;
}

void installKeyHandler(KeyHandler h) {
    handler = h;
}

void removeKeyHandler() {
    handler = nullptr;
}

bool keyHandlerInstalled() {
    return handler != nullptr;
}

void hostKey(const vid::HostKeyEvent& event) {
    if (event.repeat) return; // the browse loop repeats by itself
    uint8_t bytes[2];
    int n = set1FromScancode(event.scancode, event.down, bytes);
    if (n == 1) queued.push_back({false, bytes[0]});
    if (n == 2) queued.push_back({true, bytes[1]});
}

void virtualKey(uint8_t byte) {
    queued.push_back({false, byte});
}

void deliverKeys() {
    takeHostKeys();
    if (!handler) {
        queued.clear(); // nothing else consumes keys
        return;
    }
    std::set<int> pressed; // presses handed on since the last poll
    while (!queued.empty()) {
        QueuedKey k = queued.front();
        if (k.release() && pressed.count(k.identity())) break; // latched until polled
        queued.pop_front();
        if (!k.release()) pressed.insert(k.identity());
        if (k.extended) handler(0xE0);
        handler(k.byte);
    }
}

void dropKeys() {
    takeHostKeys();
    queued.clear();
}

int pendingKeys() {
    return static_cast<int>(queued.size());
}

bool stuffKeystroke(uint8_t scanCode, uint8_t ascii) {
    if (biosBuffer.size() >= kBiosBufferKeys) return false;
    biosBuffer.push_back({scanCode, ascii});
    return true;
}

void flushKeyboardBuffer() {
    biosBuffer.clear();
}

int keyboardBufferCount() {
    return static_cast<int>(biosBuffer.size());
}

int runCommandServiced(const char* commandLine) {
    // our own input is put aside for the time of the command (out of reach
    // of its programs); fd 0 may be closed, and then stays so
    int savedInput = fcntl(0, F_DUPFD_CLOEXEC, 3);
    int input = commandInput();
    if (input < 0) {
        if (savedInput >= 0) close(savedInput);
        return -1;
    }
    // every program of the command inherits it, a batch file's later lines
    // too, which start while we wait
    if (input != 0) {
        dup2(input, 0);
        close(input);
    } else {
        fcntl(0, F_SETFD, 0); // it came as fd 0, close-on-exec
    }
    vid::lendKeyboard(true); // the command's own window may want it
    dos::CommandProcess proc;
    int started = dos::startCommand(commandLine, proc);
    int fd = -1, watched = -1;
    while (started == 1 && !dos::commandFinished(proc, false)) {
        vid::serviceHost();        // the window must not look hung
        if (proc.pid != watched) { // a batch file went on to its next program
            if (fd >= 0) close(fd);
            watched = proc.pid;
            fd = pidFd(watched);
        }
        if (fd >= 0) {
            struct pollfd p = {fd, POLLIN, 0};
            poll(&p, 1, 20);
        } else {
            usleep(20000);
        }
    }
    if (fd >= 0) close(fd);
    vid::lendKeyboard(false);
    if (savedInput >= 0) {
        dup2(savedInput, 0);
        close(savedInput);
    } else {
        close(0);
    }
    dropKeys(); // what was typed meanwhile was meant for the command
    return started < 0 ? -1 : proc.status;
}

} // namespace inp
