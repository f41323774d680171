// The mouse driver's readings from SDL. SDL's mouse events are watched as
// the host window's service takes them from the system, so the window code
// needs to know nothing of the mouse; the events subsystem is held while
// the mouse is on, so the watch outlives a closed window.
#include "platform/input/mouse.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <linux/input.h>
#include <mutex>
#include <string>
#include <sys/ioctl.h>
#include <unistd.h>

namespace inp {

namespace {

struct Driver {
    int x = 320, y = 100;
    int minX = 0, maxX = 639, minY = 0, maxY = 199;
    int motionX = 0, motionY = 0;
    int hostButtons = 0, scriptButtons = 0;
    // buttons pressed since the presses were last taken
    int pressedSinceRead = 0;
    bool watching = false, relative = false;
    bool scripted = false;
    bool targetPending = false;
    int targetX = 0, targetY = 0;
};
Driver driver;
std::mutex lock; // the watch may run on another thread than the poll

void move(int dx, int dy) {
    driver.motionX += dx;
    driver.motionY += dy;
    driver.x = std::clamp(driver.x + dx, driver.minX, driver.maxX);
    driver.y = std::clamp(driver.y + dy, driver.minY, driver.maxY);
}

int buttonBit(int sdlButton) {
    switch (sdlButton) {
    case SDL_BUTTON_LEFT:
        return kMouseLeft;
    case SDL_BUTTON_RIGHT:
        return kMouseRight;
    case SDL_BUTTON_MIDDLE:
        return kMouseMiddle;
    default:
        return 0;
    }
}

int watchEvent(void*, SDL_Event* e) {
    std::lock_guard<std::mutex> guard(lock);
    if (driver.scripted) return 1; // a device on the desk never steers a test
    if (e->type == SDL_MOUSEMOTION && e->motion.which != SDL_TOUCH_MOUSEID) {
        move(e->motion.xrel, e->motion.yrel);
    } else if (e->type == SDL_MOUSEBUTTONDOWN || e->type == SDL_MOUSEBUTTONUP) {
        int bit = buttonBit(e->button.button);
        if (e->type == SDL_MOUSEBUTTONDOWN) {
            driver.hostButtons |= bit;
            driver.pressedSinceRead |= bit;
        } else
            driver.hostButtons &= ~bit;
    }
    return 1;
}

bool testBit(const unsigned long* bits, int bit) {
    constexpr int per = 8 * sizeof(unsigned long);
    return (bits[bit / per] >> (bit % per)) & 1;
}

// 1 when an input device has relative axes, 0 when none has, -1 when no
// device could be looked at.
int relativeDevicePresent() {
    DIR* dir = opendir("/dev/input");
    if (!dir) return -1;
    int seen = 0, found = 0;
    while (dirent* d = readdir(dir)) {
        if (std::strncmp(d->d_name, "event", 5) != 0) continue;
        std::string path = std::string("/dev/input/") + d->d_name;
        int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) continue;
        ++seen;
        unsigned long
            rel[(REL_MAX + 1 + 8 * sizeof(unsigned long) - 1) / (8 * sizeof(unsigned long))] = {};
        if (ioctl(fd, EVIOCGBIT(EV_REL, sizeof rel), rel) >= 0 &&
            (testBit(rel, REL_X) || testBit(rel, REL_Y) || testBit(rel, REL_DIAL)))
            found = 1;
        close(fd);
        if (found) break;
    }
    closedir(dir);
    return seen ? found : -1;
}

void startWatching() {
    if (driver.watching) return;
    if (SDL_InitSubSystem(SDL_INIT_EVENTS) != 0) return;
    SDL_AddEventWatch(watchEvent, nullptr);
    driver.watching = true;
}

} // namespace

bool mouseReset() {
    bool present = false;
    {
        std::lock_guard<std::mutex> guard(lock);
        bool scripted = driver.scripted;
        bool watching = driver.watching, relative = driver.relative;
        driver = Driver();
        driver.scripted = scripted;
        driver.watching = watching;
        driver.relative = relative;
        if (scripted) return true;
    }
    // the headless host has no pointer: only a window gets mouse events
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return false;
    int device = relativeDevicePresent();
    present = device != 0; // unreadable devices: the window system's pointer
    if (!present) return false;
    startWatching();
    // in full screen the pointer is the menu's: no screen edge stops a
    // trackball or a spinner turning on
    const char* full = std::getenv("TALVOREN_FULLSCREEN");
    if (full && std::strcmp(full, "1") == 0 && !driver.relative)
        driver.relative = SDL_SetRelativeMouseMode(SDL_TRUE) == 0;
    return true;
}

MouseReading mouseRead() {
    std::lock_guard<std::mutex> guard(lock);
    MouseReading r;
    r.x = driver.x;
    r.y = driver.y;
    r.buttons = driver.scripted ? driver.scriptButtons : driver.hostButtons;
    return r;
}

int mouseTakePresses() {
    std::lock_guard<std::mutex> guard(lock);
    int pressed = driver.pressedSinceRead;
    driver.pressedSinceRead = 0;
    return pressed;
}

void mouseSetPosition(int x, int y) {
    std::lock_guard<std::mutex> guard(lock);
    driver.x = std::clamp(x, driver.minX, driver.maxX);
    driver.y = std::clamp(y, driver.minY, driver.maxY);
}

void mouseSetRangeX(int minimum, int maximum) {
    std::lock_guard<std::mutex> guard(lock);
    driver.minX = std::min(minimum, maximum);
    driver.maxX = std::max(minimum, maximum);
    driver.x = std::clamp(driver.x, driver.minX, driver.maxX);
}

void mouseSetRangeY(int minimum, int maximum) {
    std::lock_guard<std::mutex> guard(lock);
    driver.minY = std::min(minimum, maximum);
    driver.maxY = std::max(minimum, maximum);
    driver.y = std::clamp(driver.y, driver.minY, driver.maxY);
}

void mouseMotion(int& dx, int& dy) {
    std::lock_guard<std::mutex> guard(lock);
    dx = driver.motionX;
    dy = driver.motionY;
    driver.motionX = driver.motionY = 0;
}

void mouseRelease() {
    std::lock_guard<std::mutex> guard(lock);
    if (driver.relative) SDL_SetRelativeMouseMode(SDL_FALSE);
    driver.relative = false;
    if (driver.watching) {
        SDL_DelEventWatch(watchEvent, nullptr);
        SDL_QuitSubSystem(SDL_INIT_EVENTS);
    }
    driver.watching = false;
    driver.hostButtons = 0;
    driver.pressedSinceRead = 0;
}

void attachScriptedPointer(bool on) {
    std::lock_guard<std::mutex> guard(lock);
    driver.scripted = on;
    driver.scriptButtons = 0;
    driver.pressedSinceRead = 0;
    driver.targetPending = false;
}

bool scriptedPointerAttached() {
    std::lock_guard<std::mutex> guard(lock);
    return driver.scripted;
}

void scriptedPointerTo(int x, int y) {
    std::lock_guard<std::mutex> guard(lock);
    driver.targetPending = true;
    driver.targetX = x;
    driver.targetY = y;
}

bool takeScriptedPointerTarget(int& x, int& y) {
    std::lock_guard<std::mutex> guard(lock);
    if (!driver.targetPending) return false;
    driver.targetPending = false;
    x = driver.targetX;
    y = driver.targetY;
    return true;
}

void mouseInjectMotion(int dx, int dy) {
    std::lock_guard<std::mutex> guard(lock);
    move(dx, dy);
}

void scriptedMouseButton(int bit, bool down) {
    std::lock_guard<std::mutex> guard(lock);
    if (down) {
        driver.scriptButtons |= bit;
        driver.pressedSinceRead |= bit;
    } else {
        driver.scriptButtons &= ~bit;
    }
}

} // namespace inp
