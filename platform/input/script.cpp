// Scripted input: a file of commands played as a virtual keyboard, one step
// of the script per pass of the browse loop, so tests, the demo and outside
// checks drive the whole program through the same handler as the keys.
#include "platform/dos/dos.h"
#include "platform/input/input.h"
#include "platform/input/joystick.h"
#include "platform/input/mouse.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <limits.h>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace inp {

namespace {

struct Step {
    enum Kind {
        Wait,
        Press,
        Release,
        Tap,
        Shot,
        Held,
        JoyAxis,
        JoyHat,
        JoyButton,
        JoyPlain,
        PointerMove,
        PointerButton,
        PointerClick
    } kind;
    int64_t value = 0; // milliseconds, the scan code, or what a joystick's control is set to
    std::string path;  // host path of a shot
    int joystick = 0, control = 0; // joy N, its axis, hat or button (1 ...)
    int x = 0, y = 0;              // a pointer move's point; a button's bit in control

    bool pointer() const {
        return kind == PointerMove || kind == PointerButton || kind == PointerClick;
    }
};

constexpr int kScriptedJoysticks = 8;
constexpr int kScriptedAxes = 4, kScriptedHats = 1;

struct Script {
    bool on = false;
    std::vector<Step> steps;
    size_t next = 0;
    bool waiting = false;
    int64_t until = 0, lastClock = -1;
    int holding = 0; // passes a tapped key has still to be held
    uint8_t tapKey = 0;
    int clickBit = 0; // the pointer button a click holds down for one poll
};
Script script;

constexpr int64_t kLongestWait = 24LL * 3600 * 1000; // a day

std::string trim(const std::string& s) {
    size_t b = s.find_first_not_of(" \t\r");
    if (b == std::string::npos) return "";
    size_t e = s.find_last_not_of(" \t\r");
    return s.substr(b, e - b + 1);
}

bool sameNoCase(const std::string& a, const char* b) {
    size_t n = std::strlen(b);
    if (a.size() != n) return false;
    for (size_t i = 0; i < n; ++i)
        if (std::toupper(static_cast<unsigned char>(a[i])) !=
            std::toupper(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

bool decimal(const std::string& s, int64_t max, int64_t& value) {
    if (s.empty() || s.size() > 12) return false;
    value = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
    }
    return value <= max;
}

// A key by its name (any letter case; the lowest scan code of a shared
// name) or as "#N"; 0 when it names none.
int keyCode(const std::string& word, const char* const* names, int count) {
    int64_t n = 0;
    if (word.size() > 1 && word[0] == '#') return decimal(word.substr(1), 127, n) ? int(n) : 0;
    for (int i = 1; i < count; ++i) // 0 is "None", no key
        if (sameNoCase(word, names[i])) return i;
    return 0;
}

// A word of the file as an error message shows it: control bytes (a NUL
// too) written out, and cut, so a line of a megabyte is not echoed whole.
std::string shown(const std::string& word) {
    constexpr size_t kShown = 40;
    std::string out;
    size_t i = 0;
    for (; i < word.size() && out.size() < kShown; ++i) {
        unsigned char c = static_cast<unsigned char>(word[i]);
        if (c < 0x20 || c == 0x7F) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            out += hex;
        } else {
            out += word[i];
        }
    }
    if (i < word.size()) out += "...";
    return out;
}

std::string hostShotPath(const std::string& name) {
    if (!name.empty() && name[0] == '/') return name;
    char cwd[PATH_MAX];
    if (!getcwd(cwd, sizeof cwd)) return name;
    return std::string(cwd) + "/" + name;
}

// Splits at blanks.
std::vector<std::string> words(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string w; in >> w;)
        out.push_back(w);
    return out;
}

bool signedValue(const std::string& s, int64_t& value) {
    bool minus = !s.empty() && s[0] == '-';
    if (!decimal(minus ? s.substr(1) : s, 32768, value)) return false;
    if (minus) value = -value;
    return value <= 32767;
}

// "joy N axis A VALUE", "joy N hat H up|down|left|right|centre", "joy N
// button B down|up", "joy N plain".
bool parseJoy(const std::string& arg, Step& step, std::string& why) {
    std::vector<std::string> w = words(arg);
    int64_t n = 0, control = 0;
    if (w.size() == 2 && sameNoCase(w[1], "plain") && decimal(w[0], kScriptedJoysticks, n) &&
        n >= 1) {
        step.kind = Step::JoyPlain;
        step.joystick = static_cast<int>(n);
        return true;
    }
    if (w.size() != 4 || !decimal(w[0], kScriptedJoysticks, n) || n < 1) {
        why = "\"joy\" needs a joystick (1 to 8), axis, hat or button, its number and a value, "
              "or \"plain\"";
        return false;
    }
    step.joystick = static_cast<int>(n);
    if (sameNoCase(w[1], "axis")) {
        step.kind = Step::JoyAxis;
        if (sameNoCase(w[2], "x")) control = 1;
        if (sameNoCase(w[2], "y")) control = 2;
        if (!control && (!decimal(w[2], kScriptedAxes, control) || control < 1)) {
            why = "no axis \"" + shown(w[2]) + "\" (1 to 4, x or y)";
            return false;
        }
        if (!signedValue(w[3], step.value)) {
            why = "an axis goes from -32768 to 32767, not \"" + shown(w[3]) + "\"";
            return false;
        }
    } else if (sameNoCase(w[1], "hat")) {
        step.kind = Step::JoyHat;
        if (!decimal(w[2], kScriptedHats, control) || control < 1) {
            why = "no hat \"" + shown(w[2]) + "\" (1)";
            return false;
        }
        const struct {
            const char* word;
            int value;
        } ways[] = {{"up", kPadUp},       {"down", kPadDown}, {"left", kPadLeft},
                    {"right", kPadRight}, {"centre", 0},      {"center", 0}};
        step.value = -1;
        for (const auto& way : ways)
            if (sameNoCase(w[3], way.word)) step.value = way.value;
        if (step.value < 0) {
            why = "a hat goes up, down, left, right or centre, not \"" + shown(w[3]) + "\"";
            return false;
        }
    } else if (sameNoCase(w[1], "button")) {
        step.kind = Step::JoyButton;
        if (!decimal(w[2], kPadButtons, control) || control < 1) {
            why = "no button \"" + shown(w[2]) + "\" (1 to 10)";
            return false;
        }
        if (sameNoCase(w[3], "down"))
            step.value = 1;
        else if (sameNoCase(w[3], "up"))
            step.value = 0;
        else {
            why = "a button goes down or up, not \"" + shown(w[3]) + "\"";
            return false;
        }
    } else {
        why = "a joystick has an axis, a hat or a button, not \"" + shown(w[1]) + "\"";
        return false;
    }
    step.control = static_cast<int>(control);
    return true;
}

// The largest frame is 640 x 480; a point beyond it is a mistake.
constexpr int64_t kPointerLimit = 4095;

// "move X Y", "button left|right|middle down|up", "click left|right|middle".
bool parsePointer(const std::string& command, const std::string& arg, Step& step,
                  std::string& why) {
    std::vector<std::string> w = words(arg);
    if (sameNoCase(command, "move")) {
        int64_t x = 0, y = 0;
        if (w.size() != 2 || !decimal(w[0], kPointerLimit, x) || !decimal(w[1], kPointerLimit, y)) {
            why = "\"move\" needs a point of the frame: X and Y in pixels (0 to 4095)";
            return false;
        }
        step.kind = Step::PointerMove;
        step.x = static_cast<int>(x);
        step.y = static_cast<int>(y);
        return true;
    }
    bool click = sameNoCase(command, "click");
    if (w.empty()) {
        why = "\"" + command + "\" needs a button: left, right or middle";
        return false;
    }
    const struct {
        const char* word;
        int bit;
    } buttons[] = {{"left", kMouseLeft}, {"right", kMouseRight}, {"middle", kMouseMiddle}};
    step.control = 0;
    for (const auto& b : buttons)
        if (sameNoCase(w[0], b.word)) step.control = b.bit;
    if (!step.control) {
        why = "a pointer button is left, right or middle, not \"" + shown(w[0]) + "\"";
        return false;
    }
    if (click) {
        if (w.size() != 1) {
            why = "\"click\" needs one button";
            return false;
        }
        step.kind = Step::PointerClick;
        return true;
    }
    step.kind = Step::PointerButton;
    if (w.size() == 2 && sameNoCase(w[1], "down"))
        step.value = 1;
    else if (w.size() == 2 && sameNoCase(w[1], "up"))
        step.value = 0;
    else {
        why = "a pointer button goes down or up";
        return false;
    }
    return true;
}

// One line into a step; false with the reason.
bool parseLine(const std::string& line, const char* const* names, int count, Step& step,
               std::string& why) {
    size_t blank = line.find_first_of(" \t");
    std::string command = line.substr(0, blank);
    std::string arg = blank == std::string::npos ? "" : trim(line.substr(blank));
    if (sameNoCase(command, "joy")) return parseJoy(arg, step, why);
    if (sameNoCase(command, "move") || sameNoCase(command, "button") ||
        sameNoCase(command, "click"))
        return parsePointer(command, arg, step, why);
    struct Kind {
        const char* word;
        Step::Kind kind;
    } kinds[] = {{"wait", Step::Wait}, {"press", Step::Press}, {"release", Step::Release},
                 {"tap", Step::Tap},   {"shot", Step::Shot},   {"held", Step::Held}};
    for (const Kind& k : kinds) {
        if (!sameNoCase(command, k.word)) continue;
        step.kind = k.kind;
        if (k.kind == Step::Wait) {
            if (decimal(arg, kLongestWait, step.value)) return true;
            why = "\"wait\" needs a number of milliseconds";
            return false;
        }
        if (k.kind == Step::Shot) {
            if (arg.empty()) {
                why = "\"shot\" needs a file name";
                return false;
            }
            step.path = hostShotPath(arg);
            return true;
        }
        if (arg.empty() || arg.find_first_of(" \t") != std::string::npos) {
            why = "\"" + shown(command) + "\" needs one key";
            return false;
        }
        step.value = keyCode(arg, names, count);
        if (step.value != 0) return true;
        why = "no key is named \"" + shown(arg) + "\"";
        return false;
    }
    why = "unknown command \"" + shown(command) + "\"";
    return false;
}

} // namespace

int loadScript(const char* path, int run, const char* const* keyNames, int count,
               std::string& error) {
    script = Script();
    // a directory opens for reading here and reads as nothing: refused
    struct stat st;
    if (stat(path, &st) == 0 && S_ISDIR(st.st_mode)) {
        error = std::string("scripted input ") + path + ": cannot be read (" +
                std::strerror(EISDIR) + ")";
        return -1;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = std::string("scripted input ") + path + ": cannot be read (" +
                std::strerror(errno) + ")";
        return -1;
    }
    // every part is checked, so a mistake shows at the first start
    std::vector<std::vector<Step>> parts(1);
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        line = trim(line);
        if (line.empty() || line[0] == '#') continue;
        if (sameNoCase(line, "next")) {
            parts.emplace_back();
            continue;
        }
        Step step;
        std::string why;
        if (!parseLine(line, keyNames, count, step, why)) {
            error = std::string("scripted input ") + path + ", line " + std::to_string(number) +
                    ": " + why;
            return -1;
        }
        parts.back().push_back(step);
    }
    if (run >= 1 && static_cast<size_t>(run) <= parts.size()) script.steps = parts[run - 1];
    // the pads this part moves are plugged in before the menu looks for them
    int joysticks = 0;
    uint32_t plain = 0;
    for (const Step& step : script.steps) {
        joysticks = std::max(joysticks, step.joystick);
        if (step.kind == Step::JoyPlain) plain |= 1u << (step.joystick - 1);
    }
    std::string why;
    if (!attachScriptedJoysticks(joysticks, why, plain)) {
        error = std::string("scripted input ") + path + ": no scripted joystick (" + why + ")";
        script = Script();
        return -1;
    }
    // a part that moves or clicks has its pointing device from the start
    bool pointer = std::any_of(script.steps.begin(), script.steps.end(),
                               [](const Step& s) { return s.pointer(); });
    attachScriptedPointer(pointer);
    // the keys a part begins with as held were down before the program
    // started (the key that ended the game): queued now, ahead of the menu
    while (script.next < script.steps.size() && script.steps[script.next].kind == Step::Held)
        virtualKey(static_cast<uint8_t>(script.steps[script.next++].value));
    script.on = script.next < script.steps.size();
    return 0;
}

int loadScriptFromEnvironment(const char* const* keyNames, int count, std::string& error) {
    script = Script();
    const char* path = std::getenv("TALVOREN_INPUT");
    if (!path || !*path) return 0;
    int64_t run = 1;
    const char* runText = std::getenv("TALVOREN_INPUT_RUN");
    if (runText && *runText && (!decimal(runText, INT_MAX, run) || run < 1)) {
        error =
            std::string("TALVOREN_INPUT_RUN must be the number of a start (1, 2, ...), not \"") +
            runText + "\"";
        return -1;
    }
    return loadScript(path, static_cast<int>(run), keyNames, count, error);
}

void playScript() {
    if (!script.on) return;
    if (script.holding > 0) {
        if (--script.holding == 0) {
            if (script.clickBit)
                scriptedMouseButton(script.clickBit, false);
            else
                virtualKey(static_cast<uint8_t>(script.tapKey | 0x80));
            script.clickBit = 0;
        }
        script.on = script.holding > 0 || script.next < script.steps.size();
        return;
    }
    int64_t now = dos::clockTicks();
    if (script.waiting) {
        if (now < script.until) {
            // time passes even where nothing else moves the clock
            if (now == script.lastClock) dos::waitClockChange();
            script.lastClock = dos::clockTicks();
            return;
        }
        script.waiting = false;
    }
    while (script.next < script.steps.size()) {
        // a tap is held for two polls from the one that sees its press
        if (script.steps[script.next].kind == Step::Tap && pendingKeys() > 0) return;
        const Step& step = script.steps[script.next++];
        switch (step.kind) {
        case Step::Wait:
            script.until =
                now + static_cast<int64_t>(std::ceil(double(step.value) * dos::kClockRate / 1000));
            if (now < script.until) {
                script.waiting = true;
                script.lastClock = now;
                return;
            }
            break;
        case Step::Press:
        case Step::Held: // later in a part it is a press
            virtualKey(static_cast<uint8_t>(step.value));
            break;
        case Step::Release:
            virtualKey(static_cast<uint8_t>(step.value | 0x80));
            break;
        case Step::Tap:
            // down for this pass and the next, released on the one after
            virtualKey(static_cast<uint8_t>(step.value));
            script.tapKey = static_cast<uint8_t>(step.value);
            script.holding = 2;
            return;
        case Step::JoyAxis:
            scriptedAxis(step.joystick, step.control, static_cast<int>(step.value));
            break;
        case Step::JoyHat:
            scriptedHat(step.joystick, step.control, static_cast<uint8_t>(step.value));
            break;
        case Step::JoyButton:
            scriptedButton(step.joystick, step.control, step.value != 0);
            break;
        case Step::JoyPlain: // it was plugged in as one when the part was read
            break;
        case Step::PointerMove:
            scriptedPointerTo(step.x, step.y);
            break;
        case Step::PointerButton:
            scriptedMouseButton(step.control, step.value != 0);
            break;
        case Step::PointerClick:
            // down for one poll, up on the next: a click however short
            // `dblclick` is
            scriptedMouseButton(step.control, true);
            script.clickBit = step.control;
            script.holding = 1;
            return;
        case Step::Shot:
            if (vid::writeShot(step.path.c_str()) != 0)
                std::fprintf(stderr, "scripted input: the frame could not be written to %s\n",
                             step.path.c_str());
            break;
        }
    }
    script.on = false;
}

bool scriptRunning() {
    return script.on;
}

void stopScript() {
    script = Script();
    detachScriptedJoysticks();
    attachScriptedPointer(false);
}

} // namespace inp
