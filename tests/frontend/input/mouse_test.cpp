// The mouse: detection and range, the pointer in both resolutions and
// orientations, clicks and double clicks counted in polls, the trackball's
// and spinner's thresholds, and what a window's pieces answer.
#include "frontend/display/output.h"
#include "frontend/display/surface.h"
#include "frontend/display/windowmouse.h"
#include "frontend/input/keyboard.h"
#include "frontend/input/mouse.h"
#include "frontend/settings/log.h"
#include "frontend/settings/settings.h"
#include "platform/input/mouse.h"
#include "tests/support/tempdir.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// A plain function serves as the window's pointer handler and carries no state of its own, so the
// events it receives collect here, in order. SetUp empties the list for every test, and tests
// clear it again between phases.
std::vector<int> events;
void recordEvent(int event) {
    events.push_back(event);
}

// Gives each test default settings, an open log, a 320 by 200 frame, a scripted pointer and a
// registered window whose events are recorded. Detection is left to the tests, because several
// must set the position or detach the pointer before calling detectMouse().
class Mouse : public tlvtest::TempDirTest {
  protected:
    void SetUp() override {
        TempDirTest::SetUp();
        setDefaults();
        settings.logging = 2;
        logOpen("C:\\", false, "");
        // The action states, surface, text geometry and pointer are globals shared by all tests in
        // the process, so each is put into a known state here rather than relied on from the
        // previous test.
        std::memset(actionStates, 0, sizeof actionStates);
        surface.width = 320;
        surface.height = 200;
        textGeometry = TextGeometry();
        inp::attachScriptedPointer(true);
        events.clear();
        window = PopupWindow();
        window.pointerHandler = recordEvent;
        registerWindow(window);
    }
    void TearDown() override {
        // The registered window is a member of the fixture and dies with it, so it must stop being
        // the current window first.
        clearCurrentWindow();
        inp::attachScriptedPointer(false);
        // Forgets the range, button and click state, so that the next test's first poll is again a
        // first look at the pointer.
        mouse = MouseState();
        mouseFound = false;
        logClose();
        TempDirTest::TearDown();
    }
    std::string log() {
        // Flushed first so that lines still held in memory are in the file when it is read back.
        logFlush();
        return readFile("Talvoren.LOG");
    }
    // Runs one poll with exactly these buttons held and this much motion since the last one.
    // Calling it with no arguments is therefore how a test releases a button.
    int poll(int buttons = 0, int dx = 0, int dy = 0) {
        // Cleared before each poll, so an action found set afterwards was set by that very poll.
        std::memset(actionStates, 0, sizeof actionStates);
        // Mask 7 lifts all three buttons before the wanted ones go down; without it a button from
        // the previous call would stay held.
        inp::scriptedMouseButton(7, false);
        if (buttons) inp::scriptedMouseButton(buttons, true);
        inp::mouseInjectMotion(dx, dy);
        return pollMouse();
    }
    // Presses held for `held` polls, `gap` polls apart, each released on
    // the poll after: the events of the second release.
    bool doubleClicked(int held1, int gap, int held2) {
        for (int i = 0; i < held1; ++i)
            poll(inp::kMouseLeft);
        poll();
        for (int i = 0; i < gap; ++i)
            poll();
        for (int i = 0; i < held2; ++i)
            poll(inp::kMouseLeft);
        // Drops the events of both presses and of the first release, leaving those of the second
        // release and the idle polls after it.
        events.clear();
        poll();
        for (int i = 0; i < 6; ++i) // the counters run out before the next case
            poll();
        for (int e : events)
            if (e == kPointerDoubleClick) return true;
        return false;
    }
    PopupWindow window;
};

TEST(MouseRules, RangeFollowsTheSensitivity) {
    // The range is full * 100 / sens, rounded down: 640 at 150 gives 426. Sensitivities outside 50
    // to 200 act as the nearer limit, so 0 gives 1280 like 50, and 300 gives 240 for 480 like 200.
    struct Case {
        int sens, full, range;
    } cases[] = {{100, 640, 640}, {100, 480, 480}, {200, 640, 320}, {200, 480, 240},
                 {50, 640, 1280}, {150, 640, 426}, {0, 640, 1280},  {300, 480, 240}};
    for (const Case& c : cases)
        EXPECT_EQ(mouseRangeFor(c.sens, c.full), c.range) << c.sens << " " << c.full;
}

// The driver's range over the frame: in orientation 0 the pointer follows
// the driver's axes; turned, the driver's right is the viewer's right,
// which runs up the frame (1) or down it (2), and each axis is scaled to
// the frame side it lies along.
TEST(MouseRules, PointerInBothResolutionsAndOrientations) {
    // With a 640 by 480 range, orientation 0 gives px = x * w / 640 and py = y * h / 480. In
    // orientation 1, px = y * w / 480 and py = h - x * h / 640, so (0, 0) lands at (0, 200). In
    // orientation 2, px = w - y * w / 480 and py = x * h / 640, so (0, 0) lands at (320, 0).
    struct Case {
        int x, y, w, h, o, px, py;
    } cases[] = {
        {320, 240, 320, 200, 0, 160, 100}, {640, 480, 320, 200, 0, 320, 200},
        {0, 0, 320, 200, 1, 0, 200},       {640, 480, 320, 200, 1, 320, 0},
        {320, 240, 320, 200, 1, 160, 100}, {0, 0, 320, 200, 2, 320, 0},
        {640, 480, 320, 200, 2, 0, 200},   {320, 240, 640, 480, 0, 320, 240},
        {320, 240, 640, 480, 1, 320, 240}, {640, 0, 640, 480, 2, 640, 480},
    };
    for (const Case& c : cases) {
        int px = -1, py = -1;
        pointerFromDriver(c.x, c.y, 640, 480, c.w, c.h, c.o, px, py);
        EXPECT_EQ(px, c.px) << c.x << "," << c.y << " " << c.w << "x" << c.h << " o" << c.o;
        EXPECT_EQ(py, c.py) << c.x << "," << c.y << " " << c.w << "x" << c.h << " o" << c.o;
    }
}

TEST(MouseRules, LeftAndRightTogetherAreTheMiddleButton) {
    // The whole mask is compared, not single bits: left needs exactly 1, right exactly 2, middle 3
    // or 4. Masks 5 and 7 match no button, although the left bit is set in both.
    struct Case {
        int bx;
        bool left, right, middle;
    } cases[] = {{0, false, false, false}, {1, true, false, false}, {2, false, true, false},
                 {3, false, false, true},  {4, false, false, true}, {5, false, false, false},
                 {7, false, false, false}};
    for (const Case& c : cases) {
        EXPECT_EQ(mouseButtonPressed(c.bx, 0), c.left) << c.bx;
        EXPECT_EQ(mouseButtonPressed(c.bx, 1), c.right) << c.bx;
        EXPECT_EQ(mouseButtonPressed(c.bx, 2), c.middle) << c.bx;
    }
}

TEST_F(Mouse, NoDeviceIsLogged) {
    inp::attachScriptedPointer(false); // headless: no pointer of the host either
    EXPECT_FALSE(detectMouse());
    EXPECT_FALSE(mouseFound);
    EXPECT_NE(log().find("No Mouse Found\r\n"), std::string::npos);
    // With no mouse found, a poll reports no input even though a button and motion are injected.
    EXPECT_EQ(poll(inp::kMouseLeft, 50, 50), 0);
}

TEST_F(Mouse, DetectionStartsOutOfRangePositionsAtTheCentre) {
    // Both ends of the range are valid: 0 and 480 are kept, while -1 and one past the end (641,
    // 481) fall back to the centre.
    struct Case {
        int mousex, mousey, x, y;
    } cases[] = {{-1, -1, 320, 240}, {641, 481, 320, 240}, {100, 480, 100, 480}, {0, 5, 0, 5}};
    for (const Case& c : cases) {
        settings.mousex = c.mousex;
        settings.mousey = c.mousey;
        ASSERT_TRUE(detectMouse());
        inp::MouseReading r = inp::mouseRead();
        EXPECT_EQ(r.x, c.x) << c.mousex;
        EXPECT_EQ(r.y, c.y) << c.mousey;
    }
    EXPECT_TRUE(mouseFound);
    EXPECT_NE(log().find("setting mouse sensitivity xsens:100 ysens:100\r\nFound Mouse\r\n"
                         "Mouse Max - x:640  y:480\r\n"),
              std::string::npos)
        << log();
}

TEST_F(Mouse, ANewSensitivityKeepsThePlaceInTheRange) {
    // Half of 640 and a quarter of 480. Doubling the sensitivity halves the range to 320 by 240,
    // and the same fractions of it are 160 and 60.
    settings.mousex = 320;
    settings.mousey = 120;
    ASSERT_TRUE(detectMouse());
    settings.mousesensx = 200;
    settings.mousesensy = 200;
    setMouseRange();
    EXPECT_EQ(mouse.maxX, 320);
    EXPECT_EQ(mouse.maxY, 240);
    inp::MouseReading r = inp::mouseRead();
    EXPECT_EQ(r.x, 160);
    EXPECT_EQ(r.y, 60);
    // the range holds the driver: motion stops at its end
    inp::mouseInjectMotion(1000, -1000);
    r = inp::mouseRead();
    EXPECT_EQ(r.x, 320);
    EXPECT_EQ(r.y, 0);
    EXPECT_NE(log().find("setting mouse sensitivity xsens:200 ysens:200\r\n"), std::string::npos);
}

TEST_F(Mouse, TheFirstMovementIsNoInputAndThePointerStaysInTheFrame) {
    settings.mousex = settings.mousey = -1;
    ASSERT_TRUE(detectMouse());
    // The driver goes from the centre to (330, 250), which scales to 330 * 320 / 640 = 165 and 250
    // * 200 / 480 = 104, rounded down. The pointer is placed although the poll reports no input.
    EXPECT_EQ(poll(0, 10, 10), 0); // the first look at the pointer
    EXPECT_EQ(pointerX, 165);
    EXPECT_EQ(pointerY, 104);
    EXPECT_EQ(poll(0, 10, 0), 1);
    EXPECT_EQ(poll(), 0); // standing still
    // The driver stops at (0, 0), but the pointer is held 9 pixels inside the frame on every side.
    poll(0, -1000, -1000);
    EXPECT_EQ(pointerX, 9);
    EXPECT_EQ(pointerY, 9);
    EXPECT_EQ(poll(0, 1000, 1000), 0); // at the edge: moved, but no input
    EXPECT_EQ(pointerX, 320 - 9);
    EXPECT_EQ(pointerY, 200 - 9);
    // The settings keep the driver's position, not the pointer's, so the 9 pixel margin does not
    // show in them.
    EXPECT_EQ(settings.mousex, 640);
    EXPECT_EQ(settings.mousey, 480);
}

TEST_F(Mouse, DoubleClicksAreCountedInPolls) {
    ASSERT_TRUE(detectMouse());
    settings.dblclick = 4;
    // Three spans are each held to dblclick polls: the first press, the released time and the
    // second press. The release poll counts in the middle span, so a gap of 3 makes 4 polls and
    // passes, while a gap of 4 makes 5 and fails. The total is not limited: 4, 0, 4 is still a
    // double click.
    struct Case {
        int held1, gap, held2;
        bool doubleClick;
    } cases[] = {{1, 0, 1, true},  {1, 3, 1, true},  {1, 4, 1, false}, {4, 0, 4, true},
                 {5, 0, 1, false}, {1, 0, 5, false}, {2, 2, 3, true}};
    for (const Case& c : cases)
        EXPECT_EQ(doubleClicked(c.held1, c.gap, c.held2), c.doubleClick)
            << c.held1 << " " << c.gap << " " << c.held2;
    // The smallest case: one poll for each span, so a single idle poll after the release is
    // already too many.
    settings.dblclick = 1;
    EXPECT_TRUE(doubleClicked(1, 0, 1));
    EXPECT_FALSE(doubleClicked(1, 1, 1));
}

TEST_F(Mouse, PressesAndReleasesGoToTheWindow) {
    ASSERT_TRUE(detectMouse());
    poll(inp::kMouseLeft);
    poll(inp::kMouseLeft);
    poll(inp::kMouseLeft | inp::kMouseRight); // the middle button
    poll();
    // A press is 7 plus the button and a release 10 plus the button, with left 0, right 1 and
    // middle 2. A held button repeats its press on each poll. Adding the right button turns left
    // into middle, so the third poll sends the left release (10) before the middle press (9), and
    // the last poll sends 12.
    EXPECT_EQ(events, (std::vector<int>{7, 7, 10, 9, 12}));
    events.clear();
    settings.swapmouse = 0; // yes, as memory holds it
    poll(inp::kMouseLeft);
    poll();
    EXPECT_EQ(events, (std::vector<int>{8, 11}));
}

TEST_F(Mouse, OtherMouseTypesPressActions) {
    ASSERT_TRUE(detectMouse());
    settings.mousetype = kBaseMousetype + 2; // trackball
    // These types turn buttons into actions instead of window events, which is why the event list
    // must still be empty at the end.
    struct Case {
        int button, action;
    } cases[] = {{inp::kMouseLeft, runAction(settings.playercontrol)},
                 {inp::kMouseRight, kp2start},
                 {inp::kMouseMiddle, kcoin1}};
    for (const Case& c : cases) {
        poll(c.button);
        EXPECT_EQ(actionStates[c.action], 0) << c.button; // on the release
        poll();
        EXPECT_EQ(actionStates[c.action], 1) << c.button;
    }
    EXPECT_TRUE(events.empty());
}

TEST_F(Mouse, TrackballAndSpinnerThresholds) {
    ASSERT_TRUE(detectMouse());
    // Movement must exceed the size of tracksens: with 2, a step of 2 does nothing and 3 acts. The
    // trackball (2) reads dy and the spinner (3) reads dx, each ignoring the other axis. Negative
    // movement means up, and a negative tracksens swaps up and down.
    struct Case {
        int type, tracksens, dx, dy;
        bool up, down;
    } cases[] = {
        {2, 2, 0, -3, true, false},   {2, 2, 0, -2, false, false}, {2, 2, 0, 3, false, true},
        {2, 2, 5, 0, false, false},   {2, 2, -5, 0, false, false}, {2, -2, 0, -3, false, true},
        {2, -2, 0, 3, true, false},   {3, 2, -3, 0, true, false},  {3, 2, 3, 0, false, true},
        {3, 2, 2, 0, false, false},   {3, 2, 0, 5, false, false},  {3, -2, -3, 0, false, true},
        {1, 2, 0, -30, false, false}, // a standard mouse moves the pointer only
    };
    for (const Case& c : cases) {
        settings.mousetype = kBaseMousetype + c.type;
        settings.tracksens = c.tracksens;
        int input = poll(0, c.dx, c.dy);
        EXPECT_EQ(actionStates[kup] != 0, c.up)
            << c.type << " " << c.tracksens << " " << c.dx << "," << c.dy;
        EXPECT_EQ(actionStates[kdown] != 0, c.down)
            << c.type << " " << c.tracksens << " " << c.dx << "," << c.dy;
        // A standard mouse is left out because moving its pointer can count as input without any
        // action being set.
        if (c.type != 1) {
            EXPECT_EQ(input != 0, c.up || c.down);
        }
    }
}

// The default 320x200 layout: small cells of 6 x 8 from (12, 8). A window
// of 46 x 22 small cells at the top left, its thumb drawn at pixel 40 of
// the viewer (row 5).
TEST_F(Mouse, WindowPiecesUnderThePointer) {
    int selected = 0, count = 30, first = 4;
    window.left = 0;
    window.top = 0;
    window.right = 46;
    window.bottom = 22;
    window.firstRowY = viewerRowY(2);
    window.firstShown = &first;
    window.visibleRows = 18;
    registerWindow(window, &selected, &count);
    window.mouseState[3] = 40 + 1;
    // glyph 211 a full 8 x 8 block: the close box is drawn 2 right and 4
    // down of its cell (44, 0), at x 278 to 285, y 12 to 19
    smallGlyphs.assign(256 * 64, 0);
    std::fill(smallGlyphs.begin() + 211 * 64, smallGlyphs.begin() + 212 * 64, 1);
    auto at = [](int col, int row, int dx = 2, int dy = 2) {
        return std::pair<int, int>(col * 6 + 12 + dx, row * 8 + 8 + dy);
    };
    struct Case {
        std::pair<int, int> point;
        WindowPiece piece;
        int entry;
    } cases[] = {
        {at(44, 0, 4, 6), kPieceCloseBox, -1},
        {at(45, 1, 1, 3), kPieceCloseBox, -1},
        {at(44, 0, 2, 3), kPieceNone, -1},
        {at(43, 0), kPieceNone, -1},
        {at(44, 2), kPieceUpArrow, -1},
        {at(44, 20), kPieceDownArrow, -1},
        {at(44, 3), kPieceTrackAbove, -1},
        {at(44, 5, 2, 0), kPieceThumb, -1},
        {at(44, 5, 2, 7), kPieceThumb, -1},
        {at(44, 6), kPieceTrackBelow, -1},
        {at(5, 2), kPieceRow, 4},
        {at(5, 3, 0, 7), kPieceRow, 5},
        {at(5, 19), kPieceRow, 21},
        {at(5, 20), kPieceNone, -1},
        {at(0, 5), kPieceNone, -1},
        {at(47, 5), kPieceNone, -1},
        {at(5, 1), kPieceNone, -1},
    };
    for (const Case& c : cases) {
        int entry = -1;
        EXPECT_EQ(windowPieceAt(window, c.point.first, c.point.second, &entry), c.piece)
            << c.point.first << "," << c.point.second;
        if (c.piece == kPieceRow) {
            EXPECT_EQ(entry, c.entry) << c.point.second;
        }
    }
    // without a bar drawn, the bar's column is nothing
    window.mouseState[3] = 0;
    EXPECT_EQ(windowPieceAt(window, at(44, 2).first, at(44, 2).second), kPieceNone);
    smallGlyphs.clear();
}

// Turned, the viewer's cells are found where the text is drawn: a cell and
// the frame point inside it, both ways round.
TEST_F(Mouse, ViewerCellsOfATurnedMenu) {
    for (int o : {1, 2}) {
        textGeometry.orientation = o;
        textGeometry.turnSmallRow = 30;
        textGeometry.turnSmallCol = 40;
        textGeometry.turnMainRow = 30;
        textGeometry.turnMainCol = 40;
        for (int font : {0, 1})
            for (auto [col, row] : {std::pair{0, 0}, {3, 7}, {12, 2}}) {
                CellPlace p = placeCell(col, row, font);
                // The cell's middle is used because its edges may belong to a neighbouring cell
                // once the axes are turned. Converting it back must give the same column and row.
                ViewerPoint v = viewerPoint(p.x + p.width / 2, p.y + p.height / 2, font);
                EXPECT_EQ(v.col, col) << "o" << o << " font " << font;
                EXPECT_EQ(v.row, row) << "o" << o << " font " << font;
            }
    }
}

} // namespace
