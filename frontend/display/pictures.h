// Picture files: PCX and PNG read into the backdrop layer (or another
// target of the caller's), placed, scaled and turned for the screen; and the
// menu's own screen shot, written as a PCX file.
#pragma once

#include <cstdint>
#include <string>

// Where a picture lands: a buffer of width x height bytes. The savers load
// 256 x 256 textures this way.
struct PictureTarget {
    uint8_t* pixels = nullptr;
    int width = 0, height = 0;
};
// The backdrop layer at the size of the current mode.
PictureTarget backdropTarget();

// The 128-byte header of the last PCX file read.
extern uint8_t pcxHeader[128];

// Both loaders fill `surface.picturePalette` (6-bit components, entries the
// picture does not use 0) and clear `surface.pictureFitted`; the caller sets
// `backdropShown` and composes the palette. False when the file could not
// be read as a picture (the target may then hold a part of it).
bool loadPcx(const char* name);
bool loadPcx(const char* name, const PictureTarget& target);
// Failures are logged.
bool loadPng(const char* name);
bool loadPng(const char* name, const PictureTarget& target);
// The same from bytes in memory (name only for the log).
bool loadPngBytes(const std::string& bytes, const char* name, const PictureTarget& target);
bool loadPcxBytes(const std::string& bytes, const PictureTarget& target);

// A picture file is read whole; a larger one is no picture of a screen.
constexpr long kPictureMaxFileBytes = 64L << 20;
bool readPictureFile(const char* name, std::string& bytes);

// The largest PNG that is decoded: each side, and all its pixels.
constexpr int64_t kPngMaxSide = 16384;
constexpr int64_t kPngMaxPixels = int64_t(4096) * 4096;
// A true-colour picture is cut down to this many colours (the background
// black may come on top): the interface colours and the darkened copies of
// every colour (see-through windows, scan lines) need the rest.
constexpr int kTrueColourLimit = 111;

// The frame as "arc.pcx" or "arc1.pcx" ... "arc999.pcx" (the first free
// name) in the current directory. The name written, or empty when none was
// free or the file could not be written (logged; a partial file is deleted).
std::string saveScreenShot();
// The RLE data of a frame as the screen shot writes it (runs carry on from
// one line into the next).
std::string encodePcxRuns(const uint8_t* pixels, size_t count);

// The scale in percent for a picture of pw x ph in a target of tw x th, by
// `scaletofit`.
int pictureScale(int64_t pw, int64_t ph, int64_t tw, int64_t th, bool scaleToFit);
