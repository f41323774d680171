/*
 * Looks up a game's picture by name and loads it into the backdrop layer. showGamePicture searches
 * under the game's own name and then, if nothing was there, under its parent's; each search goes
 * through the PNG files before the PCX names, and the first readable file decides the result.
 * Directories come from the current emulator's definition, with flyers and cabinets falling back
 * to the screen shot directories when they have none. lastPictureFound carries the outcome to
 * refreshBackdrop, which puts the emulator's backdrop back only after a picture was found.
 */
#include "frontend/display/screenshots.h"

#include "frontend/catalogue/catalogue.h"
#include "frontend/display/output.h"
#include "frontend/display/pictures.h"
#include "frontend/display/surface.h"
#include "frontend/emulators/emulators.h"
#include "frontend/settings/log.h"
#include "platform/dos/dos.h"

#include <algorithm>
#include <cctype>
#include <cstring>

bool lastPictureFound = false;

bool safePictureName(const std::string& name) {
    if (name.empty()) return false;
    if (name.find_first_of("\\/:") != std::string::npos) return false;
    return name.find("..") == std::string::npos;
}

// With the path "C:\EMU", "snap/a" becomes "C:\EMU\snap\a\". With an empty path a relative
// directory stays relative to the current one.
std::string pictureDirectory(const EmulatorDef& e, const std::string& dir) {
    if (dir.empty()) return dir;
    std::string d = dir;
    for (char& c : d)
        if (c == '/') c = '\\';
    std::string base = e.path;
    if (!base.empty() && base.back() != '\\') base += '\\';
    if (d == "." || d == ".\\") return base;
    // A drive letter counts as absolute even without a backslash after it, so "D:snap" does not
    // get the emulator's path in front.
    bool relative = d[0] != '\\' && !(d.size() >= 2 && d[1] == ':');
    if (relative) d = base + d;
    if (!d.empty() && d.back() != '\\') d += '\\';
    return d;
}

namespace {

// An empty result makes the callers use the general PNG or PCX directory; plain screen shots take
// that way too.
const char* kindDirectory(const EmulatorDef& e, int kind) {
    if (kind == kPictureFlyers) return e.flyerdir;
    if (kind == kPictureCabinet) return e.cabdir;
    return "";
}

// Only the characters of s are lowered, so end must be given in lower case.
bool hasEnding(const std::string& s, const char* end) {
    size_t n = std::strlen(end);
    if (s.size() < n) return false;
    for (size_t i = 0; i < n; ++i)
        if (std::tolower(static_cast<unsigned char>(s[s.size() - n + i])) != end[i]) return false;
    return true;
}

} // namespace

std::string pngDirectoryOf(const EmulatorDef& e, int kind) {
    const char* d = kindDirectory(e, kind);
    return pictureDirectory(e, *d ? d : e.pngdir);
}

std::string pcxDirectoryOf(const EmulatorDef& e, int kind) {
    const char* d = kindDirectory(e, kind);
    return pictureDirectory(e, *d ? d : e.pcxdir);
}

std::vector<std::string> pcxNames(const std::string& name, const std::string& suffix,
                                  bool overwrite) {
    if (suffix.empty()) return {name};
    std::vector<std::string> names;
    // a suffix longer than the name leaves nothing of it, never less
    if (overwrite)
        names.push_back(name.substr(0, name.size() - std::min(name.size(), suffix.size())) +
                        suffix);
    std::string cut = name;
    // Keeps the name within the 8 characters of a DOS file name: "pacman" with "ss1" is cut to
    // "pacma" and gives "pacmass1", where overwriting gives "pacss1". The inner min keeps the
    // unsigned subtraction from wrapping when the suffix is longer than 8.
    if (cut.size() + suffix.size() > 8) cut.resize(8 - std::min<size_t>(8, suffix.size()));
    std::string appended = cut + suffix;
    // An 8-letter name gives the same result by both rules, and is then tried once.
    if (names.empty() || names[0] != appended) names.push_back(appended);
    return names;
}

std::vector<std::string> pngFiles(const std::string& dir, const std::string& name) {
    return {dir + name + ".png", dir + name + "\\0000.png"};
}

namespace {

// 1 found and loaded, 0 nothing there, -1 there but it would not load.
int findUnder(const EmulatorDef& e, const std::string& name, int kind) {
    if (!safePictureName(name)) return 0;
    for (const std::string& f : pngFiles(pngDirectoryOf(e, kind), name)) {
        if (!dos::fileReadable(f.c_str())) continue;
        logMessage(1, "Loading PNG screen shot %s", f.c_str());
        return loadPng(f.c_str()) ? 1 : -1;
    }
    std::string dir = pcxDirectoryOf(e, kind);
    // The length is bounded by the field, which may be full with no terminating zero.
    std::string suffix(e.sssuffix, strnlen(e.sssuffix, sizeof e.sssuffix));
    for (const std::string& n : pcxNames(name, suffix, e.suffixow != 0)) {
        std::string f = dir + n + ".pcx";
        if (!dos::fileReadable(f.c_str())) continue;
        logMessage(1, "Loading PCX screen shot %s", f.c_str());
        return loadPcx(f.c_str()) ? 1 : -1;
    }
    return 0;
}

} // namespace

bool showGamePicture(int index, bool clearFirst, bool compose, int kind) {
    if (index < 0 || index >= catalogueCount) return false;
    const GameEntry& g = gameCatalogue[index];
    std::string name = gameName(g);
    const EmulatorDef& e = currentEmulator();
    if (name.empty() || e.screenshots == 0) return false;
    logMessage(1, "Getting screen shot:%s", name.c_str());
    int r = findUnder(e, name, kind);
    std::string parent = gameParent(g);
    // A file that was there but failed to load (-1) ends the search; the parent is tried only
    // after 0.
    if (r == 0 && !parent.empty() && parent != name) r = findUnder(e, parent, kind);
    bool found = r == 1;
    if (found) {
        surface.backdropShown = true;
        if (clearFirst) {
            std::fill(surface.frame.begin(), surface.frame.end(), 0);
            showFrame(false);
        }
        if (compose) composePalette();
    }
    lastPictureFound = found;
    return found;
}

bool loadBackdropPicture() {
    const char* name = currentEmulator().backdrop;
    // A PNG is tested for being readable first, so a missing one is not logged as a failed load.
    std::string n(name, strnlen(name, sizeof currentEmulator().backdrop));
    // a PNG serves as well as the PCX of old
    bool loaded = hasEnding(n, ".png") ? dos::fileReadable(n.c_str()) && loadPng(n.c_str())
                                       : loadPcx(n.c_str());
    surface.backdropShown = loaded;
    return loaded;
}

void refreshBackdrop() {
    if (!lastPictureFound) return;
    // Cleared before the redraw, so further calls do nothing until another picture is found.
    lastPictureFound = false;
    showBackdrop();
}
