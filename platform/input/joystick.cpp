// Joysticks and pads through SDL. The menu polls their state once a pass;
// SDL's events for them are switched off, so nothing piles up in a queue
// that no window drains (headless). Plugging in and out is seen at the poll.
#include "platform/input/joystick.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <vector>

namespace inp {

namespace {

// One opened device. When pad is set, joystick is the handle SDL keeps inside the controller,
// borrowed and not opened separately; when pad is null, joystick is a handle of its own. The
// struct has no destructor, so copies share the handles and close() must run on just one of them.
struct Device {
    SDL_JoystickID id = -1;
    SDL_Joystick* joystick = nullptr;
    SDL_GameController* pad = nullptr; // when SDL knows its layout
    std::string name;
};

bool started = false;
std::vector<Device> devices;
// Buttons pressed since the devices were last read, by device: a press
// that is let go again before the next read is still read down once, as a
// key's press is. SDL tells of each press as it takes it from the device.
std::vector<std::pair<SDL_JoystickID, uint64_t>> pressed;
// While this holds a handle, refresh() passes over every device that is not virtual.
std::vector<SDL_Joystick*> scripted; // our handles on the virtual pads

constexpr const char* kScriptedName = "Talvoren scripted pad";
constexpr const char* kScriptedPlainName = "Talvoren scripted joystick";
// Buttons 1 to 8, select, start; hat 1 the d-pad; axes 1 and 2 the left stick.
constexpr const char* kScriptedLayout =
    ",a:b0,b:b1,x:b2,y:b3,leftshoulder:b4,rightshoulder:b5,lefttrigger:b6,righttrigger:b7,"
    "back:b8,start:b9,dpup:h0.1,dpright:h0.2,dpdown:h0.4,dpleft:h0.8,leftx:a0,lefty:a1,"
    "rightx:a2,righty:a3,";

int watchPresses(void*, SDL_Event* e) {
    if (e->type != SDL_JOYBUTTONDOWN || e->jbutton.button >= 64) return 1;
    auto it = std::find_if(pressed.begin(), pressed.end(),
                           [e](const auto& p) { return p.first == e->jbutton.which; });
    if (it == pressed.end()) it = pressed.insert(pressed.end(), {e->jbutton.which, 0});
    it->second |= uint64_t(1) << e->jbutton.button;
    return 1;
}

bool pressedSinceRead(const Device& d, int b) {
    for (const auto& p : pressed)
        if (p.first == d.id) return b < 64 && ((p.second >> b) & 1);
    return false;
}

// A read of the device has seen its presses so far.
void pressesRead(const Device& d) {
    pressed.erase(std::remove_if(pressed.begin(), pressed.end(),
                                 [&d](const auto& p) { return p.first == d.id; }),
                  pressed.end());
}

// Closing a controller also closes the joystick inside it, hence the else: closing both would
// release the same handle twice. The reset leaves id at -1 and the handles null.
void close(Device& d) {
    if (d.pad)
        SDL_GameControllerClose(d.pad);
    else if (d.joystick)
        SDL_JoystickClose(d.joystick);
    d = Device();
}

// Takes the devices' new state and follows what was plugged in or out,
// keeping SDL's order.
void refresh() {
    if (!started) return;
    SDL_JoystickUpdate();
    // the watch has seen the presses; no window need drain them
    SDL_FlushEvent(SDL_JOYBUTTONDOWN);
    std::vector<Device> now;
    int n = SDL_NumJoysticks();
    for (int i = 0; i < n; ++i) {
        if (!scripted.empty() && !SDL_JoystickIsVirtual(i)) continue;
        SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(i);
        auto known = std::find_if(devices.begin(), devices.end(),
                                  [id](const Device& d) { return d.id == id; });
        if (known != devices.end()) {
            now.push_back(*known);
            known->id = -1; // taken over
            continue;
        }
        Device d;
        if (SDL_IsGameController(i)) {
            d.pad = SDL_GameControllerOpen(i);
            d.joystick = d.pad ? SDL_GameControllerGetJoystick(d.pad) : nullptr;
        } else {
            d.joystick = SDL_JoystickOpen(i);
        }
        if (!d.joystick) continue; // gone again, or not ours to open
        d.id = id;
        const char* name = d.pad ? SDL_GameControllerName(d.pad) : SDL_JoystickName(d.joystick);
        d.name = name ? name : "";
        now.push_back(d);
    }
    for (Device& d : devices)
        if (d.id != -1) close(d); // unplugged
    devices = std::move(now);
}

// An axis the device lacks reads 0, the centre, so callers can ask without checking first.
int axis(const Device& d, int a) {
    return a < SDL_JoystickNumAxes(d.joystick) ? SDL_JoystickGetAxis(d.joystick, a) : 0;
}

bool button(const Device& d, int b) {
    return b < SDL_JoystickNumButtons(d.joystick) &&
           (SDL_JoystickGetButton(d.joystick, b) != 0 || pressedSinceRead(d, b));
}

// Reads the first hat only and turns SDL's bits into PadDirection bits; a diagonal sets two of
// them.
uint8_t hat(const Device& d) {
    if (SDL_JoystickNumHats(d.joystick) < 1) return 0;
    Uint8 h = SDL_JoystickGetHat(d.joystick, 0);
    return static_cast<uint8_t>(
        ((h & SDL_HAT_UP) ? kPadUp : 0) | ((h & SDL_HAT_DOWN) ? kPadDown : 0) |
        ((h & SDL_HAT_LEFT) ? kPadLeft : 0) | ((h & SDL_HAT_RIGHT) ? kPadRight : 0));
}

// Shifts the signed axis to start at 0 before scaling: -32768 gives 0, 0 gives 1000 and 32767
// gives 1999, as the division drops the fraction.
int count(int value) {
    return static_cast<int>(1000LL * (value + 32768) / 32768);
}

// X and Y of a stick as counts; a hat that is pressed counts at full scale.
void stick(const Device& d, int& x, int& y) {
    int ax = axis(d, 0), ay = axis(d, 1);
    uint8_t h = hat(d);
    // The hat replaces an axis only in the direction pressed; the other axis keeps the stick's
    // value.
    if (h & kPadLeft) ax = -32768;
    if (h & kPadRight) ax = 32767;
    if (h & kPadUp) ay = -32768;
    if (h & kPadDown) ay = 32767;
    x = count(ax);
    y = count(ay);
}

// A direction counts only beyond half travel: 16384 is still centred, 16385 is not. On a diagonal
// both axes can pass, giving two bits.
uint8_t directions(int x, int y) {
    constexpr int kHalf = 16384;
    return static_cast<uint8_t>((y < -kHalf ? kPadUp : 0) | (y > kHalf ? kPadDown : 0) |
                                (x < -kHalf ? kPadLeft : 0) | (x > kHalf ? kPadRight : 0));
}

PadReading padReading(const Device& d) {
    PadReading r;
    if (!d.pad) {
        r.directions = static_cast<uint8_t>(directions(axis(d, 0), axis(d, 1)) | hat(d));
        for (int b = 0; b < kPadButtons; ++b)
            if (button(d, b)) r.buttons |= static_cast<uint16_t>(1 << b);
        return r;
    }
    SDL_GameController* c = d.pad;
    auto down = [c, &d](SDL_GameControllerButton b) {
        if (SDL_GameControllerGetButton(c, b) != 0) return true;
        SDL_GameControllerButtonBind bind = SDL_GameControllerGetBindForButton(c, b);
        return bind.bindType == SDL_CONTROLLER_BINDTYPE_BUTTON &&
               pressedSinceRead(d, bind.value.button);
    };
    r.directions = directions(SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_LEFTX),
                              SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_LEFTY));
    if (down(SDL_CONTROLLER_BUTTON_DPAD_UP)) r.directions |= kPadUp;
    if (down(SDL_CONTROLLER_BUTTON_DPAD_DOWN)) r.directions |= kPadDown;
    if (down(SDL_CONTROLLER_BUTTON_DPAD_LEFT)) r.directions |= kPadLeft;
    if (down(SDL_CONTROLLER_BUTTON_DPAD_RIGHT)) r.directions |= kPadRight;
    const SDL_GameControllerButton order[] = {SDL_CONTROLLER_BUTTON_A,
                                              SDL_CONTROLLER_BUTTON_B,
                                              SDL_CONTROLLER_BUTTON_X,
                                              SDL_CONTROLLER_BUTTON_Y,
                                              SDL_CONTROLLER_BUTTON_LEFTSHOULDER,
                                              SDL_CONTROLLER_BUTTON_RIGHTSHOULDER};
    for (int b = 0; b < 6; ++b)
        if (down(order[b])) r.buttons |= static_cast<uint16_t>(1 << b);
    constexpr int kTriggerDown = 16384;
    if (SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_TRIGGERLEFT) > kTriggerDown)
        r.buttons |= 1 << 6;
    if (SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_TRIGGERRIGHT) > kTriggerDown)
        r.buttons |= 1 << 7;
    if (down(SDL_CONTROLLER_BUTTON_BACK)) r.buttons |= kPadSelect;
    if (down(SDL_CONTROLLER_BUTTON_START)) r.buttons |= kPadStart;
    return r;
}

// The port's reading of the first two devices.
void readGamePortOf(const Device& first, const Device* second, int joytype, GamePortReading& r);

// Script numbers start at 1; a number outside the attached pads gives null, which makes the
// scripted setters do nothing.
SDL_Joystick* scriptedPad(int joystick) {
    if (joystick < 1 || joystick > static_cast<int>(scripted.size())) return nullptr;
    return scripted[joystick - 1];
}

} // namespace

bool startJoysticks(std::string& why) {
    if (started) return true;
    // SIGINT and SIGTERM keep ending the program (see the window host)
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // the cabinet's sticks are the menu's whatever window has the focus
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    if (SDL_InitSubSystem(SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER) != 0) {
        why = SDL_GetError();
        return false;
    }
    SDL_JoystickEventState(SDL_IGNORE);
    SDL_GameControllerEventState(SDL_IGNORE);
    // only the presses, for the watch
    SDL_EventState(SDL_JOYBUTTONDOWN, SDL_ENABLE);
    SDL_AddEventWatch(watchPresses, nullptr);
    started = true;
    return true;
}

bool joysticksStarted() {
    return started;
}

int joystickCount() {
    refresh();
    return static_cast<int>(devices.size());
}

// Does not poll: the index refers to the list left by the last refresh, such as the one in
// joystickCount(), and the pointer holds until the next.
const char* joystickName(int index) {
    if (index < 0 || index >= static_cast<int>(devices.size())) return "";
    return devices[index].name.c_str();
}

void readGamePort(int joytype, GamePortReading& r) {
    r = GamePortReading();
    refresh();
    const Device* a = devices.size() > 0 ? &devices[0] : nullptr;
    const Device* b = devices.size() > 1 ? &devices[1] : nullptr;
    if (!a) return;
    readGamePortOf(*a, b, joytype, r);
    pressesRead(*a);
    if (b) pressesRead(*b);
}

int readPads(PadReading* pads, int max) {
    refresh();
    int n = std::min(max, static_cast<int>(devices.size()));
    for (int i = 0; i < n; ++i) {
        pads[i] = padReading(devices[i]);
        pressesRead(devices[i]);
    }
    return n;
}

namespace {

void readGamePortOf(const Device& first, const Device* b, int joytype, GamePortReading& r) {
    const Device* a = &first;
    auto press = [&r](int bit) { r.buttons = static_cast<uint8_t>(r.buttons & ~(1 << bit)); };
    stick(*a, r.count[0], r.count[1]);
    if (b) stick(*b, r.count[2], r.count[3]);
    if (joytype == 1) {
        for (int i = 0; i < 2; ++i) {
            if (button(*a, i)) press(4 + i);
            if (b && button(*b, i)) press(6 + i);
        }
        return;
    }
    for (int i = 0; i < 4; ++i)
        if (button(*a, i)) press(4 + i);
    if (joytype == 3) {
        r.count[2] = button(*a, 4) ? 1000 - 128 : 1000;
        r.count[3] = button(*a, 5) ? 1000 - 128 : 1000;
    } else if (joytype == 4) {
        r.count[2] = button(*a, 4) ? 0 : button(*a, 6) ? 1999 : 1000;
        r.count[3] = button(*a, 5) ? 0 : button(*a, 7) ? 1999 : 1000;
    }
}

} // namespace

bool attachScriptedJoysticks(int count, std::string& why, uint32_t plain) {
    detachScriptedJoysticks();
    if (count <= 0) return true;
    if (!startJoysticks(why)) return false;
    for (int n = 0; n < count; ++n) {
        const bool isPlain = (plain >> n) & 1;
        SDL_VirtualJoystickDesc desc;
        SDL_zero(desc);
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        // a plain one has a type, product and name of its own: no layout is
        // ever found for it, so it is read as a stick is
        desc.type = isPlain ? SDL_JOYSTICK_TYPE_UNKNOWN : SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        desc.naxes = 4;
        desc.nbuttons = kPadButtons;
        desc.nhats = 1;
        desc.vendor_id = 0x5456; // "TV"
        desc.product_id = isPlain ? 0x0003 : 0x0002;
        desc.name = isPlain ? kScriptedPlainName : kScriptedName;
        int index = SDL_JoystickAttachVirtualEx(&desc);
        if (index < 0) {
            why = SDL_GetError();
            detachScriptedJoysticks();
            return false;
        }
        // our own layout, before anyone opens it as a controller
        char guid[64];
        SDL_JoystickGetGUIDString(SDL_JoystickGetDeviceGUID(index), guid, sizeof guid);
        if (!isPlain)
            SDL_GameControllerAddMapping(
                (std::string(guid) + "," + kScriptedName + kScriptedLayout).c_str());
        SDL_Joystick* j = SDL_JoystickOpen(index);
        if (!j) {
            why = SDL_GetError();
            SDL_JoystickDetachVirtual(index);
            detachScriptedJoysticks();
            return false;
        }
        scripted.push_back(j);
    }
    return true;
}

void detachScriptedJoysticks() {
    // With nothing scripted, the real devices stay open untouched.
    if (scripted.empty()) return;
    // The list may hold further handles on the virtual pads, which have to go before the pads are
    // detached. Real devices closed here are opened again at the next refresh.
    for (Device& d : devices)
        close(d);
    devices.clear();
    for (SDL_Joystick* j : scripted) {
        // Taken before the close, after which the handle can no longer be asked.
        SDL_JoystickID id = SDL_JoystickInstanceID(j);
        SDL_JoystickClose(j);
        for (int i = 0; i < SDL_NumJoysticks(); ++i)
            if (SDL_JoystickGetDeviceInstanceID(i) == id) {
                // Detaching renumbers the remaining devices, so the index is looked up afresh for
                // each pad and the loop ends here.
                SDL_JoystickDetachVirtual(i);
                break;
            }
    }
    scripted.clear();
}

// The value is clamped before narrowing, so 40000 becomes 32767 instead of wrapping negative.
// Readers see it after the next refresh(), whose SDL update applies it.
void scriptedAxis(int joystick, int axis, int value) {
    if (SDL_Joystick* j = scriptedPad(joystick))
        SDL_JoystickSetVirtualAxis(j, axis - 1,
                                   static_cast<Sint16>(std::clamp(value, -32768, 32767)));
}

// The reverse of hat(): PadDirection bits back to SDL's, 0 giving the centred hat.
void scriptedHat(int joystick, int hat, uint8_t d) {
    Uint8 h = static_cast<Uint8>(
        ((d & kPadUp) ? SDL_HAT_UP : 0) | ((d & kPadDown) ? SDL_HAT_DOWN : 0) |
        ((d & kPadLeft) ? SDL_HAT_LEFT : 0) | ((d & kPadRight) ? SDL_HAT_RIGHT : 0));
    if (SDL_Joystick* j = scriptedPad(joystick)) SDL_JoystickSetVirtualHat(j, hat - 1, h);
}

void scriptedButton(int joystick, int button, bool down) {
    if (SDL_Joystick* j = scriptedPad(joystick))
        SDL_JoystickSetVirtualButton(j, button - 1, down ? 1 : 0);
}

} // namespace inp
