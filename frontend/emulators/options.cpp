/*
 * Holds the options of the current emulator from their definition to the command line. Loading the
 * definitions fills and sorts the shared option array and the choice texts; loading the values
 * then starts from the defaults and overlays what the emulator's configuration file or the value
 * file holds. Before a run the values go back into the configuration file or become command-line
 * arguments. Everything works on the current emulator, so after a switch definitions and values
 * must be loaded again, in that order.
 */
#include "frontend/emulators/options.h"
#include "common/text.h"

#include "common/resident.h"
#include "frontend/emulators/emulators.h"
#include "frontend/settings/log.h"
#include "frontend/settings/settings.h"
#include "frontend/state/state.h"
#include "platform/dos/dos.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

using namespace txt;

OptionEntry options[kMaxOptions];
int optionCount = 0;
// Runs parallel to the option array by index, so it is valid only after the definitions have been
// sorted and the values loaded.
int16_t loadedOptionValues[kMaxOptions];
int exeOption = -1;
// Counts the choice texts taken from "@textval" lines; they fill optionTexts from index 0.
int textValueCount = 0;

namespace {

constexpr size_t kLineMax = 1022;

// Empty fields are kept: "a,,b" gives three fields and an empty string gives one. The check for
// exactly six fields in loadOptionDefs relies on this.
std::vector<std::string> split(const std::string& s, char sep) {
    std::vector<std::string> out;
    size_t i = 0;
    while (true) {
        size_t j = s.find(sep, i);
        out.push_back(s.substr(i, j == std::string::npos ? std::string::npos : j - i));
        if (j == std::string::npos) return out;
        i = j + 1;
    }
}

// Limits and defaults are 32-bit but a value is stored in 16 bits. Out-of-range numbers stop at
// the edge, so 40000 becomes 32767 and does not wrap to a negative number.
int16_t toValue(int64_t v) {
    return static_cast<int16_t>(std::clamp<int64_t>(v, INT16_MIN, INT16_MAX));
}

// A key ends where a blank, "=", a tab or the line end follows it, so
// "joystick" is not "joystick_deadzone".
bool wordEndsAt(const std::string& line, size_t end) {
    return end >= line.size() || line[end] == ' ' || line[end] == '=' || line[end] == '\t' ||
           line[end] == '\r' || line[end] == '\n';
}

// The configuration file's comments: the emulator's marker anywhere in the
// line; MAME has none and uses "#" as the first character.
bool isComment(const std::string& line, const EmulatorDef& e, bool isMame) {
    // A marker behind a value also turns the whole line into a comment, so that line is neither
    // read nor rewritten.
    if (e.commentchar[0]) return line.find(e.commentchar) != std::string::npos;
    if (!isMame) return false;
    size_t b = line.find_first_not_of(" \t");
    return b != std::string::npos && line[b] == '#';
}

bool keyInLine(const std::string& line, const std::string& key) {
    // Goes on after a failed match, because the first occurrence may sit inside a longer word. In
    // "nojoystick joystick" the key "joystick" fails at index 2, where an "o" precedes it, and
    // matches at 11.
    for (size_t at = line.find(key); at != std::string::npos; at = line.find(key, at + 1)) {
        bool starts = at == 0 || line[at - 1] == ' ' || line[at - 1] == '-';
        if (starts && wordEndsAt(line, at + key.size())) return true;
    }
    return false;
}

// Two decimals: "1.5" is 150, "2" is 200, "1.25" is 125.
int64_t hundredths(const std::string& text) {
    std::string t = trim(text);
    // The sign is kept apart because the whole part of "-0.25" is 0 and cannot carry it: 0 * 100 +
    // 25 is 25, then negated to -25.
    bool negative = !t.empty() && t[0] == '-';
    int64_t whole = readNumber(t);
    if (whole < 0) whole = -whole;
    int64_t frac = 0;
    size_t dot = t.find('.');
    if (dot != std::string::npos) {
        // Runs exactly twice. A missing or non-digit place counts as 0, so "1.5" gives 5 and then
        // 50, and digits after the second are dropped.
        for (size_t i = dot + 1, n = 0; n < 2; ++n, ++i)
            frac =
                frac * 10 +
                (i < t.size() && std::isdigit(static_cast<unsigned char>(t[i])) ? t[i] - '0' : 0);
    }
    int64_t v = whole * 100 + frac;
    return negative ? -v : v;
}

} // namespace

// Reverses optionValueText: what one writes the other must read back to the same number, so a new
// type needs a case in both.
void readOptionValue(OptionEntry& o, const std::string& line) {
    int slot = currentSlot();
    char text[128];
    // Only type 3 keeps long text; for the other types 15 characters are enough for a number or a
    // choice text, which has at most 10.
    iniLineValue(line.c_str(), text, o.type == 3 ? sizeof text : 16, slot);
    int64_t v;
    switch (o.type) {
    case 1:
        // only the text values there are: a range of 2^31 must not be walked
        v = 0;
        for (int64_t i = std::max<int64_t>(o.min, 0);
             i <= std::min<int64_t>(o.max, kMaxTextValues - 1); ++i)
            if (equalNoCase(optionText(static_cast<int32_t>(i)), text)) {
                // The value of a choice is the index of its text in optionTexts. A text that
                // matches none leaves 0, which the range check at the end lifts to the minimum if
                // that is higher.
                v = i;
                break;
            }
        break;
    case 3:
        // kept for the rewrite, apart from the argument pattern
        copyText(o.valueText, sizeof o.valueText, text);
        v = readNumber(text);
        break;
    case 4:
        // The file counts from 0 while the value counts from the minimum. With a minimum of -10,
        // "3" in the file becomes -7, and optionValueText turns -7 back into 3.
        v = readNumber(text) + o.min;
        break;
    case 5:
        v = hundredths(text);
        break;
    default:
        v = readNumber(text);
        break;
    }
    // The upper limit is raised to the minimum when a definition has them the wrong way round,
    // since std::clamp requires ordered limits; the value is then the minimum.
    o.value = toValue(std::clamp<int64_t>(v, o.min, std::max(o.min, o.max)));
}

std::string optionValueText(const OptionEntry& o) {
    char buf[160];
    switch (o.type) {
    case 1:
        std::snprintf(buf, sizeof buf, "%s", optionText(o.value));
        break;
    case 2:
        std::snprintf(buf, sizeof buf, "%d.000000", o.value);
        break;
    case 3:
        std::snprintf(buf, sizeof buf, "%s", o.valueText);
        break;
    // Widened before subtracting, so that a very low minimum cannot overflow 32 bits.
    case 4:
        std::snprintf(buf, sizeof buf, "%lld", static_cast<long long>(int64_t(o.value) - o.min));
        break;
    case 5:
        // -0.25 has no whole part to carry its sign
        std::snprintf(buf, sizeof buf, "%s%d.%02d0000", o.value < 0 ? "-" : "",
                      std::abs(o.value / 100), std::abs(o.value % 100));
        // A value of -125 is written as "-1.250000": whole part 1, remainder 25, each without its
        // own sign.
        break;
    default:
        std::snprintf(buf, sizeof buf, "%d", o.value);
        break;
    }
    return buf;
}

void loadOptionDefs() {
    optionCount = 0;
    textValueCount = 0;
    exeOption = -1;
    for (int i = 0; i < kMaxTextValues; ++i)
        optionTexts[i][0] = 0;
    // Cleared first, so that the test after opening reports only an error raised by this file.
    dos::criticalErrorClear();
    dos::File* f = openOutsideFile(currentEmulator().configfile, "r", textFileBound);
    if (!f) return;
    if (dos::criticalErrorTest()) {
        dos::fileClose(f);
        return;
    }
    std::string line;
    // Reading stops once the array is full; further definitions are ignored.
    while (optionCount < kMaxOptions && dos::fileGetLine(f, line)) {
        if (line.size() > kLineMax) line.resize(kLineMax);
        // Here a "#" anywhere drops the line, so neither a key nor a pattern can contain one.
        if (line.find('#') != std::string::npos) continue;
        std::vector<std::string> fields = split(line, ',');
        if (line.find("@textval") != std::string::npos) {
            // Field 0 is the marker itself. Several such lines continue one numbering, and each
            // text is cut to 10 characters.
            for (size_t i = 1; i < fields.size() && textValueCount < kMaxTextValues; ++i)
                copyText(optionTexts[textValueCount++], 11, trim(fields[i]));
            continue;
        }
        // The order is key, type, minimum, maximum, default, text. The count must be exact, so the
        // text cannot contain a comma.
        if (fields.size() != 6) continue;
        OptionEntry& o = options[optionCount++];
        std::memset(&o, 0, sizeof o);
        copyText(o.key, sizeof o.key, trim(fields[0]));
        o.type = readInt(fields[1]);
        o.min = readInt(fields[2]);
        o.max = readInt(fields[3]);
        o.def = readInt(fields[4]);
        copyText(o.text, sizeof o.text, trim(fields[5]));
    }
    dos::fileClose(f);
    // Indexes into the array, such as exeOption, are taken only after this sort. Entries with
    // equal keys keep their order in the file.
    std::stable_sort(
        options, options + optionCount,
        [](const OptionEntry& a, const OptionEntry& b) { return std::strcmp(a.key, b.key) < 0; });
}

// Cuts the program name at its first dot: "mame.exe" gives "mame.lfg" in the start directory.
std::string valueFileName() {
    std::string exe = currentEmulator().exe;
    return std::string(startDirectory) + exe.substr(0, exe.find('.')) + ".lfg";
}

std::string optionFileName() {
    const EmulatorDef& e = currentEmulator();
    if (e.writetoini == 1) return std::string(e.path) + e.ini;
    if (e.writetoini == 2) {
        std::string exe = e.exe;
        size_t dot = exe.find_last_of('.');
        size_t slash = exe.find_last_of("\\/");
        // A dot counts as the start of an extension only behind the last slash. "emu.1\run"
        // becomes "emu.1\run.mnu", while "emu\run.exe" becomes "emu\run.mnu".
        if (dot != std::string::npos && (slash == std::string::npos || dot > slash))
            exe.resize(dot);
        return exe + ".mnu";
    }
    return "";
}

// Sets every entry to its default, then takes the first matching line for each key from the file
// that writetoini selects. The found flag guards against later lines. At the end the values are
// saved to the value file, except for values of writetoini other than 0, 1 and 2.
void loadOptionValues() {
    const EmulatorDef& e = currentEmulator();
    bool isMame = currentSlot() == kMameSlot;
    for (int i = 0; i < optionCount; ++i) {
        OptionEntry& o = options[i];
        o.value = toValue(o.def);
        o.found = 0;
        copyText(o.valueText, sizeof o.valueText, o.text);
        if (!equalNoCase(o.key, "exe")) continue;
        exeOption = i;
        // The exe entry ignores its own definition: it always chooses among the texts 3 to 7.
        // Marking it as found keeps the files from changing it.
        o.def = o.min = 3;
        o.max = 7;
        o.found = 1;
        std::string mameExe = emulators[kMameSlot].exe;
        mameExe = mameExe.substr(0, mameExe.find('.'));
        o.value = 3;
        bool matched = false;
        for (int t = 3; t <= 7; ++t)
            if (equalNoCase(optionText(t), mameExe)) {
                o.value = toValue(t);
                matched = true;
                break;
            }
        // When none of the five texts names the configured MAME program, its name replaces text 3,
        // which is the value already chosen above.
        if (!matched) copyText(optionTexts[3], 11, mameExe);
    }
    // Done before the files are read, so that entries missing from them still have their default
    // on record.
    for (int i = 0; i < optionCount; ++i)
        loadedOptionValues[i] = options[i].value;

    if (e.writetoini == 1 || e.writetoini == 2) {
        dos::File* f = openOutsideFile(optionFileName().c_str(), "r", textFileBound);
        // The lines are compared in lower case, so the keys must be as well. The value file below
        // is compared exactly and leaves the keys alone.
        for (int i = 0; i < optionCount; ++i)
            copyText(options[i].key, sizeof options[i].key, lower(options[i].key));
        if (f) {
            std::string line;
            while (dos::fileGetLine(f, line)) {
                if (line.size() > kLineMax) line.resize(kLineMax);
                if (isComment(line, e, isMame)) continue;
                std::string low = lower(line);
                for (int i = 0; i < optionCount; ++i) {
                    OptionEntry& o = options[i];
                    if (o.found || !keyInLine(low, o.key)) continue;
                    o.found = 1;
                    // Gets the line in its original case, so that a type 3 text is kept as
                    // written.
                    readOptionValue(o, line);
                    loadedOptionValues[i] = o.value;
                }
            }
            dos::fileClose(f);
        }
    } else if (e.writetoini == 0) {
        dos::File* f = openOutsideFile(valueFileName().c_str(), "r", textFileBound);
        if (f) {
            std::string line;
            while (dos::fileGetLine(f, line)) {
                size_t eq = line.find('=');
                if (eq == std::string::npos) continue;
                std::string key = line.substr(0, eq);
                for (int i = 0; i < optionCount; ++i) {
                    OptionEntry& o = options[i];
                    if (o.found || key != o.key) continue;
                    o.found = 1;
                    // a value file written by hand may hold anything: keep it in range
                    int64_t v = readNumber(line.substr(eq + 1, 255));
                    // For type 3 the definition's limits do not apply; only the 16-bit range does.
                    o.value = toValue(
                        o.type == 3 ? v : std::clamp<int64_t>(v, o.min, std::max(o.min, o.max)));
                    loadedOptionValues[i] = o.value;
                }
            }
            dos::fileClose(f);
        }
    } else {
        return;
    }
    saveOptionValues();
}

int saveOptionValues() {
    std::string name = valueFileName(), text;
    for (int i = 0; i < optionCount; ++i)
        text += std::string(options[i].key) + "=" + std::to_string(options[i].value) + "\n";
    // the old values stay until the new ones are whole
    if (dos::writeWholeFile(name.c_str(), text, true) != 0) {
        reportCannotWrite(name.c_str(), dos::lastErrorText());
        return -1;
    }
    return 0;
}

// Copies the old text line by line and replaces only lines that start with the key of an entry.
// Options without such a line are not added. With hand-over the result is sent on and the file
// itself stays untouched.
int writeOptionFile(bool handOver) {
    const EmulatorDef& e = currentEmulator();
    if (e.writetoini != 1 && e.writetoini != 2) return 0;
    std::string name = optionFileName(), old;
    // no file, nothing to rewrite: an empty text must never replace the real one
    if (!dos::readWholeFile(name.c_str(), old)) return 0;
    std::string why;
    if (!dos::canWrite(name.c_str(), why)) {
        // a program directory the user cannot write keeps its file as it is
        logCannotWrite(name.c_str(), why);
        return 0;
    }
    bool isMame = currentSlot() == kMameSlot;
    for (int i = 0; i < optionCount; ++i)
        options[i].written = 0;
    if (exeOption >= 0) options[exeOption].written = 1;
    // the exe entry, where there is one, is never written
    int remaining = optionCount - (exeOption >= 0 ? 1 : 0);
    // For MAME nothing is replaced until a line with "[config]" has gone by; for other emulators
    // replacing starts at the first line.
    bool replacing = !isMame;
    std::string out;
    size_t at = 0;
    while (at < old.size()) {
        size_t nl = old.find('\n', at);
        size_t end = nl == std::string::npos ? old.size() : nl + 1;
        std::string line = old.substr(at, end - at);
        at = end;
        // The ending is remembered because a replaced line is built anew. It gets back what it
        // had, and a last line without an ending gets a newline.
        std::string ending = line.size() >= 2 && line.compare(line.size() - 2, 2, "\r\n") == 0
                                 ? "\r\n"
                             : !line.empty() && line.back() == '\n' ? "\n"
                                                                    : "";
        std::string low = lower(line);
        if (isMame && low.find("[config]") != std::string::npos) replacing = true;
        if (!isComment(low, e, isMame) && replacing && remaining > 0) {
            for (int i = 0; i < optionCount; ++i) {
                OptionEntry& o = options[i];
                if (o.written) continue;
                std::string key = (e.iniusesminus == 1 ? "-" : "") + lower(o.key);
                // Stricter than reading: the key, with its minus if the emulator uses one, must
                // start in the first column.
                if (low.compare(0, key.size(), key) != 0 || !wordEndsAt(low, key.size())) continue;
                line = key + (e.iniusesequal == 1 ? " = " : "   ") + optionValueText(o) +
                       (ending.empty() ? "\n" : ending);
                // Each entry replaces one line at most. If a key is repeated in the file, its
                // later lines stay as they were.
                o.written = 1;
                --remaining;
                break;
            }
        }
        out += line; // every other line as it was, byte for byte
    }
    if (handOver) return residentSendBlock('p', out) == 0 ? 1 : 0;
    int r = dos::writeWholeFile(name.c_str(), out, false);
    if (r == -1)
        std::printf("Failed to open temp file :%s for writing\n",
                    dos::temporarySibling(name).c_str());
    if (r != 0) reportCannotWrite(name.c_str(), dos::lastErrorText());
    return r == 0 ? 1 : 0;
}

void appendFlagOptions(std::string& command, bool isMame, const char* gameName) {
    for (int i = 0; i < optionCount; ++i) {
        const OptionEntry& o = options[i];
        // For a switch, 0 is the state that puts it on the command line; any other value leaves it
        // out.
        if (o.type != 6 || o.value != 0) continue;
        command += " -";
        command += o.key;
        if (isMame && (equalNoCase(o.key, "record") || equalNoCase(o.key, "playback"))) {
            command += " ";
            command += gameName;
        }
    }
}

std::string optionArgument(const OptionEntry& o) {
    char buf[300];
    // A text starting with "@" asks for "-key value", formatted by type. Types other than 0, 1 and
    // 2 give no argument this way.
    if (o.text[0] == '@') {
        switch (o.type) {
        case 0:
            std::snprintf(buf, sizeof buf, "-%s %d", o.key, o.value);
            return buf;
        case 1:
            std::snprintf(buf, sizeof buf, "-%s %s", o.key, optionText(o.value));
            return buf;
        case 2:
            std::snprintf(buf, sizeof buf, "-%s %d.00000", o.key, o.value);
            return buf;
        default:
            return "";
        }
    }
    // Otherwise the text lists one argument per value, separated by "%". With "-nosound%-sound"
    // and a minimum of 0, the value 1 picks "-sound"; an empty item or a value past the list gives
    // no argument.
    std::vector<std::string> items = split(o.text, '%');
    int64_t item = int64_t(o.value) - o.min;
    if (item < 0 || item >= static_cast<int64_t>(items.size())) return "";
    return trim(items[item].substr(0, 127));
}

void appendOptionArguments(std::string& command) {
    for (int i = 0; i < optionCount; ++i) {
        std::string a = optionArgument(options[i]);
        if (!a.empty()) command += " " + a;
    }
}
