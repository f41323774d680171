// The pictures of the games: screen shots, flyers and cabinet photos found
// by the game's ROM set name (or its parent's) in the directories of the
// emulator definition, and the emulator's backdrop.
#pragma once

#include <string>
#include <vector>

struct EmulatorDef;

// The kinds of `altssonmove`, `altssonrun` and `altssoninfo`.
enum PictureKind : int { kPictureSnap = 0, kPictureFlyers = 1, kPictureCabinet = 2 };

// Looks for the picture of the game at a catalogue index and loads it into
// the backdrop layer; when found `backdropShown` is set, and with clearFirst
// the frame is cleared to 0 and shown, with compose the palette composed.
// Not found (or a file that fails to load): nothing changes on screen.
bool showGamePicture(int index, bool clearFirst, bool compose, int kind);
// Whether the last search found a picture.
extern bool lastPictureFound;
// After a picture of a game: the emulator's backdrop again.
void refreshBackdrop();
// The current emulator's backdrop into the backdrop layer, nothing shown;
// `backdropShown` becomes the result.
bool loadBackdropPicture();

// ---- the rules of the search, each on its own ----

// A name that may be looked up: not empty and nothing that leads out of a
// picture directory ("\\", "/", ":" or "..").
bool safePictureName(const std::string& name);
// A directory of the emulator definition as a prefix of file names: a
// relative one is taken from the emulator's path ("." is the path itself),
// and it ends with "\\" (empty stays empty).
std::string pictureDirectory(const EmulatorDef& e, const std::string& dir);
// The PNG and PCX directories of a picture kind.
std::string pngDirectoryOf(const EmulatorDef& e, int kind);
std::string pcxDirectoryOf(const EmulatorDef& e, int kind);
// The PCX names tried for a game name, in order, by the suffix rules.
std::vector<std::string> pcxNames(const std::string& name, const std::string& suffix,
                                  bool overwrite);
// The PNG files tried for a game name in a directory: "DIR\NAME.png", then
// MAME's own first snapshot "DIR\NAME\0000.png".
std::vector<std::string> pngFiles(const std::string& dir, const std::string& name);
