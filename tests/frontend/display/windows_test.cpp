#include "frontend/display/surface.h"
#include "frontend/display/windows.h"
#include "frontend/settings/settings.h"
#include "frontend/state/state.h"

#include <gtest/gtest.h>

namespace {

TEST(ExplodeFrames, Counts) {
    struct Case {
        int width, height, frames;
    } cases[] = {{5, 20, 2}, {20, 5, 2}, {2, 20, 0}, {20, 2, 0}, {3, 3, 1},
                 {1, 16, 0}, {4, 4, 1},  {7, 9, 3},  {0, 0, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(explodeFrameCount(c.width, c.height), c.frames) << c.width << "x" << c.height;
}

TEST(ExplodeFrames, RectanglesGrowFromTheCentre) {
    PopupWindow w;
    w.left = 10;
    w.top = 2;
    w.right = 15;
    w.bottom = 22; // 5 x 20
    PopupWindow first = explodeFrame(w, 0), second = explodeFrame(w, 1);
    EXPECT_EQ(first.left, 12);
    EXPECT_EQ(first.top, 4);
    EXPECT_EQ(windowWidth(first), 1);
    EXPECT_EQ(windowHeight(first), 16);
    EXPECT_EQ(second.left, 11);
    EXPECT_EQ(second.top, 3);
    EXPECT_EQ(windowWidth(second), 3);
    EXPECT_EQ(windowHeight(second), 18);
}

// Bar of 20 rows (a window 24 high): the thumb runs over 8 x 18 pixels.
TEST(ScrollBar, ThumbPositions) {
    struct Case {
        int rows, selected, count, offset;
    } cases[] = {
        {20, 0, 2, 0},
        {20, 1, 2, 144},
        {20, 0, 50, 0},
        {20, 25, 50, 73},
        {20, 49, 50, 143},
        {20, 0, 6000, 0},
        {20, 3000, 6000, 72},
        {20, 5999, 6000, 144},
        {20, -5, 50, 0},
        {20, 99, 50, 143}, // selection brought into the list
        {6, 49, 50, 32},
        {6, 3000, 6000, 16}, // a short bar: the thumb still moves
        {6, 5999, 6000, 32},
        {2, 1, 2, 0},
        {20, 0, 1, 0},
        // the last entry of a big list puts the thumb at the bottom, 8 x 18
        {20, 4801, 4802, 144},
        {20, 7199, 7200, 144},
        {20, 145, 146, 144},
    };
    for (const Case& c : cases)
        EXPECT_EQ(scrollThumbOffset(c.rows, c.selected, c.count), c.offset)
            << c.rows << " rows, " << c.selected << " of " << c.count;
}

TEST(ScrollBar, DraggedThumbPicksTheNearestEntry) {
    EXPECT_EQ(scrollEntryAt(20, 0, 2), 0);
    EXPECT_EQ(scrollEntryAt(20, 144, 2), 1);
    EXPECT_EQ(scrollEntryAt(20, 500, 2), 1);
    EXPECT_EQ(scrollEntryAt(20, -20, 50), 0);
    EXPECT_EQ(scrollEntryAt(6, 16, 6000), 3000);
    for (int count : {2, 50, 6000})
        for (int s = 0; s < count; s += 7) {
            int back = scrollEntryAt(20, scrollThumbOffset(20, s, count), count);
            // the thumb lies where it did
            EXPECT_EQ(scrollThumbOffset(20, back, count), scrollThumbOffset(20, s, count));
        }
}

TEST(Windows, RegisteringKeepsTheCallersRecord) {
    PopupWindow menu, other;
    int selected = 3, count = 9;
    menu.mouseState[0] = 5;
    registerWindow(menu, &selected, &count);
    EXPECT_EQ(currentWindow.window, &menu);
    EXPECT_EQ(currentWindow.selected, &selected);
    EXPECT_EQ(currentWindow.count, &count);
    EXPECT_EQ(menu.mouseState[0], 0); // a window that becomes current starts afresh

    // the mouse code drags through the slot; the next pass registers again
    currentWindow.window->dragActive = true;
    currentWindow.window->pageUpGlow = 4;
    currentWindow.window->mouseState[1] = 2;
    registerWindow(menu, &selected, &count);
    EXPECT_TRUE(menu.dragActive);
    EXPECT_EQ(menu.pageUpGlow, 4);
    EXPECT_EQ(menu.mouseState[1], 2);

    other.mouseState[1] = 6;
    registerWindow(other);
    EXPECT_EQ(currentWindow.window, &other);
    EXPECT_EQ(currentWindow.selected, nullptr);
    EXPECT_EQ(other.mouseState[1], 0);
    clearCurrentWindow();
    EXPECT_EQ(currentWindow.window, nullptr);
}

TEST(MessageBox, Width) {
    setDefaults();
    applySettingsLine("640x480=1");
    EXPECT_EQ(messageBoxWidth(3, 0), 31);
    EXPECT_EQ(messageBoxWidth(28, 5), 31);
    EXPECT_EQ(messageBoxWidth(29, 5), 32);
    EXPECT_EQ(messageBoxWidth(10, 40), 43);
    applySettingsLine("640x480=2"); // any value but 0 is 640x480
    EXPECT_EQ(messageBoxWidth(3, 0), 31);
    applySettingsLine("640x480=0");
    // never narrower than "Start 2 to Continue" (19) and its frame
    EXPECT_EQ(messageBoxWidth(3, 0), 21);
    EXPECT_EQ(messageBoxWidth(15, 0), 21);
    EXPECT_EQ(messageBoxWidth(19, 0), 22);
    EXPECT_EQ(messageBoxWidth(25, 17), 28);
}

TEST(MessageBox, RaisedAndClosed) {
    setDefaults();
    uiState = 9;
    redrawRequested = false;
    showMessage("   Missing or incorrect ROMS", " Please Check ROMSET");
    EXPECT_EQ(errorWindowText[0], "Missing or incorrect ROMS");
    EXPECT_EQ(errorWindowText[1], "Please Check ROMSET");
    EXPECT_EQ(uiState, kStateMessage);
    EXPECT_TRUE(redrawRequested);
    // a second message while the first is shown still closes back to state 9
    showMessage("No Games Found", "");
    EXPECT_EQ(errorWindowText[0], "No Games Found");
    EXPECT_EQ(errorWindowText[1], "");
    closeMessageBox();
    EXPECT_EQ(uiState, 9);
    closeMessageBox(); // not open: nothing changes
    EXPECT_EQ(uiState, 9);

    std::string longLine(200, 'x');
    showMessage(longLine.c_str(), nullptr);
    EXPECT_EQ(errorWindowText[0].size(), static_cast<size_t>(textGeometry.textCols - 6));
    closeMessageBox();

    applySettingsLine("filedrive=2");
    showReadError();
    EXPECT_EQ(errorWindowText[0], "Error Reading C:");
    EXPECT_EQ(errorWindowText[1], "Or File Not Found");
    closeMessageBox();
    settings.filedrive = 5000; // out of the list: the first drive
    showReadError();
    EXPECT_EQ(errorWindowText[0], "Error Reading A:");
    closeMessageBox();
    uiState = kStateBrowse;
}

} // namespace
