/*
 * Plays input scripts through the real script player and checks which scan code bytes, pointer
 * states, clock counts and image files come out. The fixture's load writes a script to a temporary
 * file and parses it; pass plays one step and then polls the keyboard, and playAll repeats that
 * until the script has ended. Key bytes go from playScript through deliverKeys to the installed
 * handler, which appends them to one shared vector that pass empties first. A script therefore has
 * to be loaded, and the handler installed, before a pass can show anything. The handler, the
 * script and the environment variables outlive a single test, so SetUp and TearDown reset them.
 */
#include "frontend/input/keyboard.h"
#include "platform/dos/dos.h"
#include "platform/input/input.h"
#include "platform/input/mouse.h"
#include "platform/video/host.h"
#include "platform/video/vga.h"
#include "tests/support/tempdir.h"

#include <cstdlib>
#include <unistd.h>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// The handler gets a byte and no context pointer, so what it receives has to go into a variable
// outside the fixture.
Bytes received;
void record(uint8_t byte) {
    received.push_back(byte);
}

class Script : public tlvtest::TempDirTest {
  protected:
    // The base class goes first because load needs its directory. Both variables are cleared so
    // that values from the developer's shell cannot choose a script or a part.
    void SetUp() override {
        TempDirTest::SetUp();
        // With a fixed test clock a wait takes a countable number of passes and does not depend on
        // real time.
        dos::useTestClock(2026, 5, 1, 12, 0, 0);
        inp::dropKeys();
        inp::installKeyHandler(record);
        unsetenv("TALVOREN_INPUT");
        unsetenv("TALVOREN_INPUT_RUN");
    }
    void TearDown() override {
        // The script stops before the handler goes, so it cannot send keys during the clean-up;
        // the base class is torn down last, in reverse of SetUp.
        inp::stopScript();
        inp::removeKeyHandler();
        inp::dropKeys();
        unsetenv("TALVOREN_INPUT");
        unsetenv("TALVOREN_INPUT_RUN");
        TempDirTest::TearDown();
    }
    // Gives 0 when the text is accepted, or -1 with the reason in error. The same file is
    // rewritten on each call, so a test can load several scripts in turn.
    int load(const std::string& text, int run, std::string& error) {
        writeFile("keys.txt", text);
        return inp::loadScript(path("keys.txt").c_str(), run, keyNames, kKeyNames, error);
    }
    // One pass of the loop: the script's step, then the keyboard poll.
    Bytes pass() {
        // Emptied first, so the result holds the bytes of this pass alone. The script steps before
        // the poll, so a key it presses now can be delivered in the same pass.
        received.clear();
        inp::playScript();
        inp::deliverKeys();
        return received;
    }
    // Every pass until the part has ended (and one more for its last keys).
    std::vector<Bytes> playAll(int limit = 200) {
        std::vector<Bytes> passes;
        // The limit keeps a script that does not end from hanging the test: by default at most 200
        // passes run here, and one more follows.
        while (inp::scriptRunning() && limit-- > 0)
            passes.push_back(pass());
        passes.push_back(pass());
        return passes;
    }
    // Drops the pass boundaries, for tests that care about the order of the bytes and not about
    // when they arrive.
    static Bytes joined(const std::vector<Bytes>& passes) {
        Bytes all;
        for (const Bytes& b : passes)
            all.insert(all.end(), b.begin(), b.end());
        return all;
    }
};

TEST_F(Script, KeysByNameInAnyCaseOrByNumber) {
    struct Case {
        const char* key;
        uint8_t code;
    } cases[] = {
        {"Esc", 1},    {"esc", 1},     {"1", 2},       {"5", 6},    {"-", 12},
        {"DOWN", 80},  {"F12", 88},    {"alt", 56},    {"#41", 41}, {"\xAA", 41},
        {"#127", 127}, {"undef.", 84}, {"Return", 28}, {",", 51},
    };
    // No release is scripted, so one byte is expected: the press code without the 0x80 of a
    // release. Esc and esc both press code 1 with no release between them, so a press must be
    // delivered even though the script before left that key down.
    for (const Case& c : cases) {
        std::string error;
        ASSERT_EQ(load(std::string("press ") + c.key + "\n", 1, error), 0) << c.key << error;
        EXPECT_EQ(joined(playAll()), Bytes{c.code}) << c.key;
    }
}

TEST_F(Script, BadLinesNameTheFileAndLine) {
    struct Case {
        const char* text;
        const char* message;
    } cases[] = {
        {"wait 10\njump 3\n", "line 2: unknown command \"jump\""},
        {"press\n", "line 1: \"press\" needs one key"},
        {"# a comment\n\npress A B\n", "line 3: \"press\" needs one key"},
        {"tap Foo\n", "line 1: no key is named \"Foo\""},
        {"tap None\n", "line 1: no key is named \"None\""},
        {"tap #0\n", "line 1: no key is named \"#0\""},
        {"tap #128\n", "line 1: no key is named \"#128\""},
        {"wait\n", "line 1: \"wait\" needs a number of milliseconds"},
        {"wait -5\n", "line 1: \"wait\" needs a number of milliseconds"},
        {"wait 1.5\n", "line 1: \"wait\" needs a number of milliseconds"},
        {"shot\n", "line 1: \"shot\" needs a file name"},
        {"tap 1\nnext\nrelease Q\npress Upp\n", "line 4: no key is named \"Upp\""},
        {"joy 1 axis 2\n", "line 1: \"joy\" needs a joystick (1 to 8)"},
        {"joy 0 axis 2 5\n", "line 1: \"joy\" needs a joystick (1 to 8)"},
        {"joy 9 button 1 down\n", "line 1: \"joy\" needs a joystick (1 to 8)"},
        {"joy 1 axis 5 0\n", "line 1: no axis \"5\" (1 to 4, x or y)"},
        {"joy 1 axis x 32768\n", "line 1: an axis goes from -32768 to 32767, not \"32768\""},
        {"joy 1 axis y -32769\n", "line 1: an axis goes from -32768 to 32767"},
        {"joy 1 axis y --5\n", "line 1: an axis goes from -32768 to 32767"},
        {"joy 1 hat 2 up\n", "line 1: no hat \"2\" (1)"},
        {"joy 1 hat 1 upleft\n", "line 1: a hat goes up, down, left, right or centre"},
        {"joy 2 button 11 down\n", "line 1: no button \"11\" (1 to 10)"},
        {"joy 2 button 1 pressed\n", "line 1: a button goes down or up, not \"pressed\""},
        {"joy 2 trigger 1 down\n", "line 1: a joystick has an axis, a hat or a button"},
        {"joy 2 plain 1\n", "line 1: \"joy\" needs a joystick (1 to 8)"},
        {"joy 9 plain\n", "line 1: \"joy\" needs a joystick (1 to 8)"},
        {"move 10\n", "line 1: \"move\" needs a point of the frame"},
        {"move 10 -1\n", "line 1: \"move\" needs a point of the frame"},
        {"move 4096 0\n", "line 1: \"move\" needs a point of the frame"},
        {"move 1 2 3\n", "line 1: \"move\" needs a point of the frame"},
        {"button left\n", "line 1: a pointer button goes down or up"},
        {"button wheel down\n", "line 1: a pointer button is left, right or middle, not \"wheel\""},
        {"click\n", "line 1: \"click\" needs a button: left, right or middle"},
        {"click left right\n", "line 1: \"click\" needs one button"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_EQ(load(c.text, 1, error), -1) << c.text;
        EXPECT_NE(error.find(path("keys.txt")), std::string::npos) << error;
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
        // A refused file leaves nothing to play, not even the good lines before the bad one, such
        // as the wait ahead of jump.
        EXPECT_FALSE(inp::scriptRunning());
    }
    std::string error;
    EXPECT_EQ(inp::loadScript(path("missing.txt").c_str(), 1, keyNames, kKeyNames, error), -1);
    EXPECT_NE(error.find("missing.txt"), std::string::npos) << error;
}

// What a message echoes of a bad line is readable and short: a NUL does not
// end it, a line of a megabyte is cut; a directory is no script.
TEST_F(Script, BadInputIsShownShortAndADirectoryIsRefused) {
    // The text is a std::string because a plain C string would end at the first NUL; literals with
    // a NUL inside are built with an explicit length for the same reason.
    struct Case {
        std::string text;
        std::string message;
    } cases[] = {
        {std::string("ta\0p A\n", 7), "unknown command \"ta\\x00p\""},
        {std::string("tap A\0B\n", 9), "no key is named \"A\\x00B\""},
        {"press \x1b[2J\n", "no key is named \"\\x1B[2J\""},
        {"ne" + std::string(1000, '\0') + "xt\n", "unknown command \"ne\\x00\\x00"},
        {std::string(1 << 20, 'w') + "\n", "unknown command \"" + std::string(40, 'w') + "...\""},
        {"tap " + std::string(1 << 20, 'k') + "\n",
         "no key is named \"" + std::string(40, 'k') + "...\""},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_EQ(load(c.text, 1, error), -1);
        EXPECT_NE(error.find(c.message), std::string::npos) << error.substr(0, 200);
        // The path is counted apart because the temporary directory's name has no fixed length.
        // Echoing the megabyte line whole would break this bound.
        EXPECT_LT(error.size(), 200u + path("keys.txt").size());
        EXPECT_EQ(error.find('\0'), std::string::npos);
    }
    makeDir("scripts");
    std::string error;
    EXPECT_EQ(inp::loadScript(path("scripts").c_str(), 1, keyNames, kKeyNames, error), -1);
    EXPECT_NE(error.find("cannot be read"), std::string::npos) << error;
    EXPECT_FALSE(inp::scriptRunning());
}

TEST_F(Script, PressReleaseAndTapAcrossPasses) {
    std::string error;
    ASSERT_EQ(load("# Down and up again, then Esc tapped\r\n"
                   "press Down\r\n"
                   "  release down\r\n"
                   "tap ESC\n"
                   "TAP 2\n",
                   1, error),
              0)
        << error;
    std::vector<Bytes> passes = playAll();
    // the release of Down waits for the poll after the press, and the tap
    // for the keys before it, so its press is seen by two polls
    ASSERT_GE(passes.size(), 8u);
    // A release is the press code with bit 7 set: Down is 0x50, so its release is 0x50 + 0x80 =
    // 0xD0.
    EXPECT_EQ(passes[0], Bytes{0x50});
    EXPECT_EQ(passes[1], Bytes{0xD0});
    EXPECT_EQ(passes[2], Bytes{0x01});
    // Esc is still held in this pass; this is the second poll of its tap, and the release comes
    // with the next.
    EXPECT_EQ(passes[3], Bytes{});
    EXPECT_EQ(passes[4], Bytes{0x81});
    EXPECT_EQ(passes[5], Bytes{0x03}); // the next tap starts a pass later
    EXPECT_EQ(passes[6], Bytes{});
    EXPECT_EQ(passes[7], Bytes{0x83});
    EXPECT_FALSE(inp::scriptRunning());
}

// Pointer lines plug in the scripted pointer; a click holds its button for
// one poll, and the next line runs a pass after its release.
TEST_F(Script, PointerMovesAndButtons) {
    std::string error;
    // A script without pointer lines must not plug the pointer in. The next load replaces this
    // script although it has not been played.
    ASSERT_EQ(load("wait 0\n", 1, error), 0) << error;
    EXPECT_FALSE(inp::scriptedPointerAttached());
    ASSERT_EQ(load("MOVE 100 50\nbutton Right down\nbutton right up\nclick middle\n"
                   "button left down\n",
                   1, error),
              0)
        << error;
    // Loading alone attaches the pointer, before a single line has been played.
    EXPECT_TRUE(inp::scriptedPointerAttached());
    inp::mouseReset();
    EXPECT_EQ(inp::mouseRead().buttons, 0);
    pass(); // the move, right down and up, the middle button down
    int x = 0, y = 0;
    // A move is handed over once: asking again without a new move returns false.
    ASSERT_TRUE(inp::takeScriptedPointerTarget(x, y));
    EXPECT_EQ(x, 100);
    EXPECT_EQ(y, 50);
    EXPECT_FALSE(inp::takeScriptedPointerTarget(x, y));
    // The button state shows what is held now, so the right button, already let go in this pass,
    // is absent here and appears only among the presses below.
    EXPECT_EQ(inp::mouseRead().buttons, inp::kMouseMiddle);
    // the right button's press is taken once, though it was let go again
    EXPECT_EQ(inp::mouseTakePresses(), inp::kMouseRight | inp::kMouseMiddle);
    EXPECT_EQ(inp::mouseTakePresses(), 0);
    pass();
    EXPECT_EQ(inp::mouseRead().buttons, 0);
    pass();
    EXPECT_EQ(inp::mouseRead().buttons, inp::kMouseLeft);
    EXPECT_FALSE(inp::scriptRunning());
    // The script has already run out, but unplugging the pointer is the job of stopScript.
    inp::stopScript();
    EXPECT_FALSE(inp::scriptedPointerAttached());
}

TEST_F(Script, WaitLetsTheClockRun) {
    std::string error;
    ASSERT_EQ(load("tap 1\nwait 1000\ntap 2\nwait 0\n", 1, error), 0) << error;
    int64_t start = dos::clockTicks();
    std::vector<Bytes> passes = playAll();
    Bytes all = joined(passes);
    EXPECT_EQ(all, (Bytes{0x02, 0x82, 0x03, 0x83}));
    // nothing else moves the test clock here: the wait did, 1 s = 92 counts
    // in 19 BIOS ticks of 5
    int64_t at = -1;
    // Finds the pass that delivered the second tap's press. If there is none, at stays -1 and the
    // lower bound below fails.
    for (size_t i = 0; i < passes.size(); ++i)
        if (passes[i] == Bytes{0x03}) at = static_cast<int64_t>(i);
    EXPECT_GE(dos::clockTicks() - start, 92);
    // 18 ticks give 18 * 5 = 90 counts, short of 92, and 19 give 95, so the press cannot come
    // before pass 19. The upper bound leaves room for the passes of the first tap.
    EXPECT_GE(at, 19);
    EXPECT_LE(at, 24);
}

TEST_F(Script, EachStartPlaysItsOwnPart) {
    const char* text = "tap 1\nnext\ntap 2\npress 3\nnext\n";
    struct Case {
        int run;
        Bytes bytes;
    } cases[] = {{1, {0x02, 0x82}}, {2, {0x03, 0x83, 0x04}}, {3, {}}, {4, {}}};
    // Part 3 is the empty one after the last next, and part 4 does not exist; both load without an
    // error and play nothing.
    for (const Case& c : cases) {
        std::string error;
        ASSERT_EQ(load(text, c.run, error), 0) << error;
        EXPECT_EQ(joined(playAll()), c.bytes) << c.run;
        // Part 2 ends with key 3 still pressed, which must not carry over into the next case.
        inp::dropKeys();
    }
}

// A shot writes the frame shown last; a relative name is taken from the
// directory the script was read in, wherever the program is later.
TEST_F(Script, AShotWritesTheLastFrameFromTheStartDirectory) {
    // Closed before the variable is set, so that no host opened under another setting stays in
    // use.
    vid::closeHost();
    setenv("TALVOREN_VIDEO", "headless", 1);
    vid::VideoRegs r;
    // AH 0 sets the video mode and AL 0x13 selects 320 by 200 in 256 colours, one byte per pixel.
    r.ax = 0x0013;
    vid::videoBios(r);
    vid::videoWindow()[0] = 4;
    // A shot needs a frame that has been shown, so one is finished before the script plays.
    vid::endFrame();
    std::string error;
    ASSERT_EQ(load("shot first.png\nshot " + path("second.png") + "\n", 1, error), 0) << error;
    makeDir("elsewhere");
    // The directory changes between loading and playing; a relative name resolved only at playing
    // time would put first.png in here.
    ASSERT_EQ(chdir(path("elsewhere").c_str()), 0);
    playAll();
    ASSERT_EQ(chdir(path("").c_str()), 0);
    EXPECT_TRUE(exists("first.png"));
    EXPECT_TRUE(exists("second.png"));
    EXPECT_FALSE(exists("elsewhere/first.png"));
    // A PNG file starts with the byte 0x89 followed by these three letters, so the check skips one
    // byte.
    EXPECT_EQ(readFile("first.png").substr(1, 3), "PNG");
    vid::closeHost();
}

TEST_F(Script, TheEnvironmentChoosesFileAndPart) {
    std::string error;
    // With no file named, loading succeeds and simply leaves no script running.
    EXPECT_EQ(inp::loadScriptFromEnvironment(keyNames, kKeyNames, error), 0);
    EXPECT_FALSE(inp::scriptRunning());
    writeFile("keys.txt", "tap 1\nnext\ntap 2\n");
    setenv("TALVOREN_INPUT", path("keys.txt").c_str(), 1);
    EXPECT_EQ(inp::loadScriptFromEnvironment(keyNames, kKeyNames, error), 0) << error;
    EXPECT_EQ(joined(playAll()), (Bytes{0x02, 0x82}));
    setenv("TALVOREN_INPUT_RUN", "2", 1);
    EXPECT_EQ(inp::loadScriptFromEnvironment(keyNames, kKeyNames, error), 0) << error;
    EXPECT_EQ(joined(playAll()), (Bytes{0x03, 0x83}));
    // Parts count from 1, and the value must be a number to its last character, so 2a is refused
    // and not read as 2.
    for (const char* bad : {"0", "x", "-1", "2a"}) {
        setenv("TALVOREN_INPUT_RUN", bad, 1);
        EXPECT_EQ(inp::loadScriptFromEnvironment(keyNames, kKeyNames, error), -1) << bad;
        EXPECT_NE(error.find("TALVOREN_INPUT_RUN"), std::string::npos) << error;
    }
}

} // namespace
