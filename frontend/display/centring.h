// The picture's place on the monitor: the "Center Screen" screen, its steps
// through the CRT controller, and the test chart shown behind it.
#pragma once

// One step of the picture (dx, dy each -1, 0 or 1): the retrace starts
// later for a larger value, so +1 moves the picture left (dx) or up (dy).
// `centerx` and `centery` follow, and the extension is told the step.
void moveCentre(int dx, int dy);
// The direction actions of this pass, player 1 or 2, taken in the frame the
// viewer sees (the menu's orientation), as steps within -8..8 and -16..16.
void centreStep();

// "chart.pcx" of the current directory into the backdrop layer, so that the
// cleared frame shows it; without the file the picture that was there
// stays. endTestChart blanks the screen and puts the menu's picture back.
void showTestChart();
void endTestChart();

// Reads the chart file into the backdrop layer and its palette into the
// picture palette; true when it did. The picture loader's PCX reader (a
// test may draw a chart of its own).
using TestChartLoader = bool (*)(const char* file);
extern TestChartLoader testChartLoader;

void registerCentreScreen();
