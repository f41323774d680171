// The display as tests drive it: a headless host, the built font in the test
// directory, settings for one mode, and golden frames.
#pragma once

#include <gtest/gtest.h>
#include <string>

namespace tlvtest {

// Default settings, the given mode, font size (0-3) and orientation of the
// first emulator; geometry, surfaces, glyph tables, mode set, palette and
// font as the start-up makes them (the font from the current directory).
// `reopenHost` false keeps the host's window and only sets the new mode, as
// a change of resolution while the menu runs does.
void startDisplay(bool hires, int fontsize, int orientation, bool reopenHost = true);
// Copies the built talvoren.fnt into the current directory.
void installFont();
// A screen of everything the font and the drawing offer.
void drawSampleScreen();
// A picture in the backdrop layer: diagonal bands of colours 32-103 of the
// standard palette, composed as a loaded picture is.
void loadBandedPicture();

// The last presented frame against tests/NAME (a PNG), pixel for pixel in
// colour. With TLV_REGENERATE_GOLDEN=1 in the environment the file is
// written from the frame instead (look at it before committing it).
::testing::AssertionResult matchesGoldenFrame(const std::string& name);
// A PNG written by the program (a scripted "shot") against tests/NAME, the
// same way.
::testing::AssertionResult matchesGoldenPng(const std::string& shot, const std::string& name);

} // namespace tlvtest
