// The test patterns a monitor is adjusted with: red, green, blue, and a
// grid of lines 20 pixels apart.
#pragma once

enum TestPattern { kPatternRed, kPatternGreen, kPatternBlue, kPatternGrid, kTestPatterns };
extern int testPattern;

// The whole frame: the pattern and the two lines of help.
void drawTestPattern();
// Button 1: the next pattern, the grid followed by red again.
void nextTestPattern();
// The patterns from the grid on.
void startTestPatterns();

void registerTestPatternScreen();
