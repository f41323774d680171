// The two read-only text viewers of the menu: help ("talvoren.hlp" of the
// cabinet, else of the shared data; the section written for the screen it
// was opened from, UI state 6) and the
// current emulator's document (its `readmefile`, state 18). Both share one
// text buffer, owned here.
#pragma once

#include <string>

constexpr int kViewerBufferSize = 64000;
constexpr const char* kHelpFile = "talvoren.hlp";

// What the buffer holds.
enum ViewerContent : int { kViewerEmpty, kViewerHelp, kViewerDocument };
struct ViewerText {
    std::string
        text;      // help: the section's lines, each ended by "\n"; a document: lines ended by "^"
    int lines = 0; // help: the lines held; a document: its wrapped lines
    ViewerContent content = kViewerEmpty;
    int section = -1;    // the help section held
    int scroll = 0;      // the document's first wrapped line shown
    bool reload = false; // the document is read again on its next drawing
};
extern ViewerText viewerText;

// Empties the buffer: the next viewer opening reads its file again (the
// closing of the game information window does this).
void emptyViewerText();
// Gives the buffer's memory back (shutdown).
void freeViewerText();

// Reads section `section` of the help file into the buffer, lines of at
// most width - 1 characters and at most maxLines of them. False when the
// file or the section is missing or the section is empty.
bool loadHelpSection(const char* fileName, int section, int width, int maxLines);
// Reads a document into the buffer and counts its wrapped lines at width.
// False when it cannot be opened.
bool loadDocument(const char* fileName, int width, bool skipBlanks);

// The document viewer opens on the current emulator's document.
void openEmulatorDocument();

// The rows of states 6 and 18.
void registerViewerScreens();
