/*
 * Draws the help and document screens from one shared buffer, `viewerText`, and reads the files
 * into it. registerViewerScreens hooks the handlers into the UI states; the draw handlers load
 * text on demand, when the buffer holds something else or a reload is asked for, and close their
 * screen when loading fails. Help is cut to one page as it is read, while a document is kept as
 * "^"-ended lines, wrapped at each drawing and moved by scrollDocument. Loading and drawing a
 * document must use the same width and blank rule, or the line count that limits scrolling no
 * longer fits the text.
 */
#include "frontend/display/viewers.h"
#include "frontend/settings/log.h"

#include "frontend/display/surface.h"
#include "frontend/display/textlayout.h"
#include "frontend/display/windows.h"
#include "frontend/emulators/emulators.h"
#include "frontend/settings/settings.h"
#include "frontend/state/browse.h"
#include "frontend/state/screens.h"
#include "frontend/state/state.h"
#include "platform/dos/dos.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

ViewerText viewerText;

namespace {

constexpr int kMain = 1;

// Lines of at most max characters without their line ends; a longer line
// goes on as the next line.
struct LineReader {
    // Borrowed: the reader never closes it, the load functions do.
    dos::File* f;
    // -2 differs from every character and from EOF, so an EOF read ahead can be held here as well
    // and ends the next call properly.
    int pending = -2; // a character read ahead, -2 for none
    int get() {
        int c = pending != -2 ? pending : dos::fileGetc(f);
        pending = -2;
        return c;
    }
    // False at the end of the file.
    bool next(int max, std::string& line) {
        line.clear();
        int c = get();
        // Only an end of file before any character counts as the end; a last line without a line
        // end is still returned.
        if (c == EOF) return false;
        while (c != EOF && c != '\n') {
            if (c != '\r') line += static_cast<char>(c);
            // With max 5, "abcde" and its line end give one line, and "abcdefg" gives "abcde" then
            // "fg", the "f" coming back through `pending`.
            if (static_cast<int>(line.size()) >= max) {
                // a line end right after it ends this line, not an empty next one
                int after = get();
                if (after == '\r') after = get();
                if (after != '\n') pending = after;
                return true;
            }
            c = get();
        }
        return true;
    }
};

// The status row is the main screen's status line, `textRows`.
int statusRow() {
    return textGeometry.textRows;
}
int pageLines() {
    // The rows between the title and the footer: 22 text rows give 16 lines, drawn on rows 2 to
    // 17, with the footer on row 19. At least 1, so paging always moves.
    return std::max(statusRow() - 6, 1);
}

PopupWindow helpWindow, documentWindow;
// Kept outside drawDocument because registerWindow is given its address.
int documentPositions = 1; // the scroll positions, for the scroll bar and the mouse

// The cabinet's own help file, else the one installed with the shared data.
std::string helpFileName() {
    if (plainFileOrLogged(kHelpFile)) return kHelpFile; // a FIFO there counts as missing
    std::string data = dos::dataHostDirectory();
    // Without a data directory the plain name is returned, and the open that follows decides
    // whether help exists.
    if (data.empty()) return kHelpFile;
    std::string name = data + kHelpFile;
    for (char& c : name)
        if (c == '/') c = '\\'; // a host path in DOS form
    return name;
}

void closeHelp() {
    uiState = browse.helpReturnState;
    // The remembered state may have no screen to draw; the main list is then the fallback.
    if (!stateIsBuilt(uiState)) uiState = kStateMainList;
}

void drawHelp() {
    const int w = std::min(textGeometry.textCols, 49);
    const int s = browse.helpReturnState;
    // The section number is the UI state help was opened from. The file is read again only when
    // the buffer holds other content, another section or nothing, not on each redraw.
    if (viewerText.content != kViewerHelp || viewerText.section != s || viewerText.text.empty()) {
        if (!loadHelpSection(helpFileName().c_str(), s, w, pageLines())) {
            closeHelp(); // nothing written for this screen
            return;
        }
    }
    setWindowRect(helpWindow, 0, 0, w, statusRow() - 1, 0, 0);
    coverTextColumns(helpWindow, w - 1);
    helpWindow.firstRowY = rowPixelY(2);
    helpWindow.pointerHandler = listPointerHandler; // its close box
    registerWindow(helpWindow);
    char title[48];
    std::snprintf(title, sizeof title, "%s Help", titleText);
    drawWindow(helpWindow, currentScheme.windowColour, true, browse.opening, title);
    size_t at = 0;
    // Line i goes on row i + 2, and an empty line still uses up its row. A leading "%" marks a
    // bright heading and "+" a centred line; the mark itself is skipped when drawing.
    for (int i = 0; i < viewerText.lines && at < viewerText.text.size(); ++i) {
        size_t end = viewerText.text.find('\n', at);
        if (end == std::string::npos) end = viewerText.text.size();
        std::string line = viewerText.text.substr(at, end - at);
        at = end + 1;
        if (line.empty()) continue;
        if (line[0] == '%')
            drawText(1, i + 2, line.c_str() + 1, 15, true, 0, 0, kMain);
        else if (line[0] == '+')
            drawTextCentred(i + 2, line.c_str() + 1, settings.extracolour, 1, w - 1, true, 0, 0,
                            kMain);
        else
            drawText(1, i + 2, line.c_str(), 7, false, 0, 0, kMain);
    }
    drawTextCentred(statusRow() - 3, kFooterClose, 15, 0, w, true, 0, 0, kMain);
}

int documentWidth() {
    return textGeometry.textCols - 2;
}
bool skipDocumentBlanks() {
    return settings.vga640x480 == 0; // blanks at line starts only in 320x200
}

void closeDocument() {
    returnFromWindow(kStateEmulatorDocument);
}

void drawDocument() {
    const int w = documentWidth();
    // The reload flag forces a fresh read even if a document is already held, since it may belong
    // to another emulator.
    if (viewerText.reload || viewerText.content != kViewerDocument) {
        const EmulatorDef& e = currentEmulator();
        std::string file = std::string(e.path) + e.readmefile;
        if (!e.readmefile[0] || !loadDocument(file.c_str(), w - 3, skipDocumentBlanks())) {
            viewerText.reload = false;
            closeDocument();
            return;
        }
    }
    const int page = pageLines();
    setWindowRect(documentWindow, 0, 0, w, statusRow() - 1, 0, 0);
    coverTextColumns(documentWindow, w - 2);
    documentWindow.firstRowY = rowPixelY(2);
    documentWindow.pointerHandler = listPointerHandler; // its scroll bar and close box
    documentWindow.visibleRows = -1;
    int shownFrom = viewerText.scroll;
    // 40 wrapped lines on a page of 16 give 25 positions, 0 to 24, the same range scrollDocument
    // clamps to. A text that fits has one position.
    documentPositions = std::max(viewerText.lines - page + 1, 1);
    registerWindow(documentWindow, &viewerText.scroll, &documentPositions);
    char title[48];
    std::snprintf(title, sizeof title, "%s Info", currentEmulator().name);
    drawWindow(documentWindow, currentScheme.windowColour, true, browse.opening, title);
    if (viewerText.lines > page) {
        drawScrollBar(documentWindow, &viewerText.scroll, documentPositions, 0);
        // drawScrollBar gets the scroll position by pointer, so it is read again before the text
        // is drawn.
        shownFrom = viewerText.scroll;
    }
    drawWrappedText(viewerText.text.c_str(), 2, w - 3, page, 1, shownFrom, false,
                    skipDocumentBlanks());
    drawTextCentred(statusRow() - 3, kFooterClose, settings.extracolour, 0, w, true, 0, 0, kMain);
}

void scrollDocument() {
    const uint8_t* a = browse.actions;
    const int page = pageLines();
    int s = viewerText.scroll;
    // Either player's controls count, and opposite directions held together cancel out.
    if (a[kdown] || a[k2down]) ++s;
    if (a[kup] || a[k2up]) --s;
    if (a[kright] || a[k2right]) s += page;
    if (a[kleft] || a[k2left]) s -= page;
    int last = viewerText.lines > page ? viewerText.lines - page : 0;
    // With 40 lines and a page of 16, paging right from 20 asks for 36 and stops at 24, which
    // keeps the last page full.
    viewerText.scroll = std::clamp(s, 0, last);
}

} // namespace

void emptyViewerText() {
    // Leaves `reload` alone; loadDocument clears that itself.
    viewerText.text.clear();
    viewerText.lines = 0;
    viewerText.content = kViewerEmpty;
    viewerText.section = -1;
    viewerText.scroll = 0;
}

void freeViewerText() {
    emptyViewerText();
    // Clearing a string normally keeps its capacity, so the memory has to be given up separately.
    viewerText.text.shrink_to_fit();
}

bool loadHelpSection(const char* fileName, int section, int width, int maxLines) {
    emptyViewerText();
    dos::File* f = openOutsideFile(fileName, "r", textFileBound);
    if (!f) return false;
    char marker[16];
    std::snprintf(marker, sizeof marker, "@%d", section);
    const int max = std::max(width - 1, 1);
    LineReader in{f};
    std::string line;
    bool found = false;
    // Skips everything up to the line holding the marker, "@6" for section 6; that line itself is
    // not stored.
    while (!found && in.next(max, line))
        found = line.find(marker) != std::string::npos;
    while (found && viewerText.lines < maxLines && in.next(max, line)) {
        // A line starting with "@" begins the next section and ends this one.
        if (!line.empty() && line[0] == '@') break;
        viewerText.text += line + "\n";
        ++viewerText.lines;
    }
    dos::fileClose(f);
    if (viewerText.lines == 0) {
        emptyViewerText();
        return false;
    }
    viewerText.content = kViewerHelp;
    viewerText.section = section;
    return true;
}

bool loadDocument(const char* fileName, int width, bool skipBlanks) {
    emptyViewerText();
    // Cleared before the file is opened, so a failed read is not repeated because of the flag.
    viewerText.reload = false;
    dos::File* f = openOutsideFile(fileName, "r", textFileBound);
    if (!f) return false;
    LineReader in{f};
    std::string line;
    while (in.next(1023, line)) {
        size_t cut = 0;
        // Keeps a line up to its first character outside printable ASCII; a tab, for instance,
        // ends it there. Bytes above 126 fail the test whether char is signed or not.
        while (cut < line.size() && line[cut] >= 32 && line[cut] <= 126)
            ++cut;
        line.resize(cut);
        // "^" is the line end nextWrappedLine understands, so a "^" within the document's own text
        // breaks the line too.
        line += '^';
        // the buffer keeps room for its end
        if (viewerText.text.size() + line.size() >= size_t(kViewerBufferSize)) break;
        viewerText.text += line;
    }
    dos::fileClose(f);
    viewerText.content = kViewerDocument;
    // A counting pass that draws nothing; drawDocument and scrollDocument derive their scroll
    // limits from the result.
    viewerText.lines =
        drawWrappedText(viewerText.text.c_str(), 2, width, pageLines(), 1, 0, true, skipBlanks);
    viewerText.scroll = 0;
    return true;
}

void openEmulatorDocument() {
    // Only sets the flag; the file is read at the next drawing, where a failure can close the
    // screen.
    viewerText.reload = true;
}

void registerViewerScreens() {
    // Help has no handler for movement, as its text never exceeds one page.
    UiStateRow help{drawHelp, nullptr, closeHelp};
    help.overMainScreen = true;
    registerUiState(kStateHelp, help);
    UiStateRow document{drawDocument, scrollDocument, closeDocument};
    document.open = openEmulatorDocument;
    registerUiState(kStateEmulatorDocument, document);
}
