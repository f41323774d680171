#include "frontend/commands/commands.h"
#include "frontend/display/windows.h"
#include "frontend/emulators/emulators.h"
#include "frontend/input/keyboard.h"
#include "frontend/settings/settings.h"
#include "frontend/startup/keyrows.h"
#include "frontend/state/state.h"
#include "platform/dos/dos.h"
#include "platform/input/input.h"
#include "tests/support/tempdir.h"

#include <cstring>
#include <fcntl.h>
#include <initializer_list>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

class Keyboard : public tlvtest::TempDirTest {
  protected:
    void SetUp() override {
        TempDirTest::SetUp();
        setDefaults();
        fillSettingOptionLists();
        inp::dropKeys();
        clearKeyStates();
        installKeyboardHook();
        pollKeyboard();
        resetCocktailSwitch();
    }
    void TearDown() override {
        removeKeyboardHook();
        inp::dropKeys();
        inp::flushKeyboardBuffer();
        TempDirTest::TearDown();
    }
    static void key(uint8_t byte) { inp::virtualKey(byte); }
};

TEST_F(Keyboard, HandlerAndPoll) {
    // Esc is kexit and kclosewin by default: both change
    key(0x01);
    EXPECT_NE(pollKeyboard(), 0);
    EXPECT_EQ(actionStates[kexit], 0x80);
    EXPECT_EQ(actionStates[kclosewin], 0x80);
    EXPECT_EQ(actionStates[kup], 0);
    EXPECT_NE(pollKeyboard(), 0); // still held
    key(0x81);
    EXPECT_EQ(pollKeyboard(), 0);
    EXPECT_EQ(actionStates[kexit], 0);
    EXPECT_EQ(actionStates[kclosewin], 0);
    // F1 is bound to nothing and still counts as input, once
    key(59);
    EXPECT_NE(pollKeyboard(), 0);
    for (uint8_t s : actionStates)
        EXPECT_EQ(s, 0);
    EXPECT_EQ(pollKeyboard(), 0);
    key(59 | 0x80);
    EXPECT_EQ(pollKeyboard(), 0);
    // a press and release between two polls is seen once
    key(0x02);
    key(0x82);
    EXPECT_NE(pollKeyboard(), 0);
    EXPECT_EQ(actionStates[kp1start], 0x80);
    EXPECT_EQ(pollKeyboard(), 0);
    EXPECT_EQ(actionStates[kp1start], 0);
    // a rebound action follows its new key; the E0h prefix binds nothing
    settings.keys[kup] = 30;
    key(0xE0);
    key(30);
    pollKeyboard();
    EXPECT_EQ(actionStates[kup], 0x80);
    EXPECT_EQ(actionStates[kp2butt1], 0x80);
    clearKeyStates();
    EXPECT_EQ(pollKeyboard(), 0);
    EXPECT_EQ(actionStates[kup], 0);
}

TEST_F(Keyboard, KeyAndActionNames) {
    EXPECT_STREQ(keyNames[0], "None");
    EXPECT_STREQ(keyNames[41], "\xAA");
    EXPECT_STREQ(keyNames[28], "Return");
    EXPECT_STREQ(keyNames[58], "CapsLk");
    EXPECT_STREQ(keyNames[68], "F10");
    EXPECT_STREQ(keyNames[84], "undef.");
    EXPECT_STREQ(keyNames[88], "F12");
    for (int i = 0; i < kKeyNames; ++i)
        EXPECT_LE(std::strlen(keyNames[i]), 7u) << i;
    fillKeyNameTexts();
    EXPECT_STREQ(optionText(kBaseScanNames + 41), "\xAA");
    EXPECT_STREQ(optionText(kBaseScanNames + 51), ",");
    EXPECT_STREQ(optionText(kBaseShiftkey), "Start 1"); // the next list is untouched
    // the action names are the settings' keys, in order
    for (int i = 0; i < kKeyActions; ++i)
        EXPECT_STREQ(optionText(kBaseActions + 1 + i), actionNames[i]) << i;
    EXPECT_STREQ(actionNames[kKeyActions], "None");
}

TEST_F(Keyboard, JoystickActionsResolve) {
    struct Case {
        int entry;
        const char* value;
        int action;
    } cases[] = {
        {0, "kp1butt1", kp1butt1}, {1, "KP1BUTT2", kp1butt2}, {2, "Kp1Butt3", kp1butt3},
        {8, "kpcoin1", -1},        {9, "kp1start", kp1start}, {5, "", -1},
        {10, "None", -1},          {18, "kcoin1", kcoin1},    {19, "k2right", k2right},
        {11, "kup ", -1},
    };
    for (const Case& c : cases)
        std::snprintf(joystickActionSetting(c.entry), 16, "%s", c.value);
    resolveJoystickActions();
    for (const Case& c : cases)
        EXPECT_EQ(joystickActions[c.entry], c.action) << c.value;
    // the defaults: both select entries name no action
    setDefaults();
    resolveJoystickActions();
    EXPECT_EQ(joystickActions[8], -1);
    EXPECT_EQ(joystickActions[18], -1);
    EXPECT_EQ(joystickActions[13], klock);
    EXPECT_EQ(joystickActions[14], -1);
}

TEST_F(Keyboard, ConfigRowsAndTheirSave) {
    KeyConfigRow rows[kKeyConfigRowsMax];
    ASSERT_EQ(actionKeyRows(rows), kKeyActions);
    EXPECT_STREQ(rows[kup].label, "Move Up");
    EXPECT_STREQ(rows[k2right].label, "Page Down 2");
    EXPECT_EQ(rows[kexit].value, 1);
    EXPECT_EQ(rows[kexit].maximum, 88);
    EXPECT_EQ(rows[kexit].textOffset, kBaseScanNames);
    uiState = kStateBrowse;
    rows[ksshot].value = 59;  // F1
    rows[klock].value = 0;    // None is allowed for most actions
    rows[kp1start].value = 0; // and for run, close, up and down while one keeps a key
    rows[kdown].value = 0;
    rows[kup].value = 0;
    auto expectKeys = [](std::initializer_list<std::pair<int, int>> keys) {
        for (auto [action, code] : keys)
            EXPECT_EQ(settings.keys[action], code) << actionNames[action];
    };
    EXPECT_EQ(saveActionKeyRows(rows), 0);
    expectKeys({{ksshot, 59}, {klock, 0}, {kp1start, 0}, {kdown, 0}, {kup, 0}});
    EXPECT_EQ(uiState, kStateBrowse);
    // all four on None: those keep their old keys, and the menu says why
    ASSERT_EQ(actionKeyRows(rows), kKeyActions);
    settings.keys[kup] = 72;
    rows[kclosewin].value = 0;
    rows[kexit].value = 0;
    EXPECT_EQ(saveActionKeyRows(rows), 4);
    expectKeys({{kclosewin, 1}, {kup, 72}, {kp1start, 0}, {kdown, 0}, {kexit, 0}});
    EXPECT_EQ(uiState, kStateMessage);
    EXPECT_EQ(errorWindowText[0], "Run, Close, Up and Down");
    EXPECT_EQ(errorWindowText[1], "cannot all be None");
    closeMessageBox();
    setDefaults();

    ASSERT_EQ(shiftKeyRows(rows), kShiftKeys);
    EXPECT_STREQ(rows[3].label, "Shift+P2 b1");
    rows[5].value = 41;
    saveShiftKeyRows(rows);
    EXPECT_EQ(currentEmulator().shift[5], 41);

    settings.joytype = 0;
    EXPECT_EQ(joystickRows(rows), 1);
    EXPECT_STREQ(rows[0].label, "Joy Type");
    settings.joytype = 2;
    resolveJoystickActions();
    ASSERT_EQ(joystickRows(rows), 21);
    EXPECT_EQ(rows[1].value, kp1butt1);
    EXPECT_EQ(rows[9].value, -1); // j1select "kpcoin1"
    EXPECT_EQ(rows[1].minimum, -1);
    EXPECT_STREQ(optionText(rows[9].value + rows[9].textOffset), "None");
    EXPECT_STREQ(optionText(rows[1].value + rows[1].textOffset), "kp1butt1");
    rows[1].value = -1;
    rows[6].value = kcoin1;
    saveJoystickRows(rows, 21);
    EXPECT_STREQ(settings.j1but[0], "None"); // the file says what the menu showed
    EXPECT_EQ(joystickActions[0], -1);
    EXPECT_STREQ(settings.j1but[5], "kcoin1");
    EXPECT_EQ(joystickActions[5], kcoin1);
    resolveJoystickActions();
    EXPECT_EQ(joystickActions[0], -1);
    EXPECT_EQ(joystickActions[5], kcoin1);
}

TEST_F(Keyboard, CocktailSidesAndTheirDelay) {
    dos::useTestClock(2026, 5, 1, 12, 0, 0);
    settings.ticks = 91;
    settings.cocktaildelay = 2;
    int cursor = 10;
    // cocktail mode off: directions move, nothing flips
    settings.cocktailmode = 1; // no
    actionStates[k2up] = 0x80;
    cocktailMove(cursor, 5);
    EXPECT_EQ(cursor, 9);
    EXPECT_EQ(settings.playercontrol, 0);

    settings.cocktailmode = 0; // yes
    int flipx = settings.flipx, flipy = settings.flipy;
    actionStates[kdown] = 0x80; // player 1's side already has control
    actionStates[k2up] = 0;
    cocktailMove(cursor, 5);
    EXPECT_EQ(cursor, 10);
    EXPECT_EQ(settings.playercontrol, 0);
    EXPECT_EQ(settings.flipx, flipx);

    actionStates[kdown] = 0;
    actionStates[k2right] = 0x80; // player 2 takes over: one flip
    cocktailMove(cursor, 5);
    EXPECT_EQ(cursor, 15);
    EXPECT_EQ(settings.playercontrol, 1);
    EXPECT_NE(settings.flipx, flipx);
    EXPECT_NE(settings.flipy, flipy);
    cocktailMove(cursor, 5); // held: still player 2, no second flip
    EXPECT_NE(settings.flipx, flipx);

    actionStates[k2right] = 0;
    actionStates[kleft] = 0x80; // player 1 wants it back too soon
    dos::advanceTestClock(180);
    cocktailMove(cursor, 5);
    EXPECT_EQ(cursor, 15);
    EXPECT_EQ(settings.playercontrol, 1);
    dos::advanceTestClock(5); // two whole seconds: the next BIOS tick
    cocktailMove(cursor, 5);
    EXPECT_EQ(settings.playercontrol, 0);
    EXPECT_EQ(settings.flipx, flipx);
    EXPECT_EQ(settings.flipy, flipy);
    std::memset(actionStates, 0, sizeof actionStates);
}

TEST_F(Keyboard, RunAndRandomFollowTheSideInControl) {
    std::memset(actionStates, 0, sizeof actionStates);
    settings.playercontrol = 0;
    actionStates[kp2butt1] = 1;
    EXPECT_EQ(runPressed(), 0);
    EXPECT_EQ(randomPressed(), 1);
    settings.playercontrol = 1;
    EXPECT_EQ(runPressed(), 1);
    EXPECT_EQ(randomPressed(), 0); // never on player 2's side
    actionStates[kp2butt1] = 0;
    requestRun();
    EXPECT_EQ(actionStates[kp2butt1], 1);
    settings.playercontrol = 0;
    requestRun();
    EXPECT_EQ(actionStates[kp1start], 1);
    EXPECT_EQ(runPressed(), 1);
    std::memset(actionStates, 0, sizeof actionStates);
}

class RunDirectly : public Keyboard {
  protected:
    void SetUp() override {
        Keyboard::SetUp();
        // prints every line of its input, then how it ended
        writeFile("reader", "#!/bin/sh\nwhile IFS= read -r l; do echo \"[$l]\"; done\necho end\n");
        chmod(path("reader").c_str(), 0755);
        // our own input holds a line that the command must not see
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        ASSERT_EQ(write(fds[1], "ours\n", 5), 5);
        close(fds[1]);
        savedInput = dup(0);
        dup2(fds[0], 0);
        close(fds[0]);
    }
    void TearDown() override {
        if (savedInput >= 0) {
            dup2(savedInput, 0);
            close(savedInput);
        }
        Keyboard::TearDown();
    }
    int savedInput = -1;
};

TEST_F(RunDirectly, StuffedEnterGivesTwoLineEnds) {
    key(0x02); // typed before: dropped with the keys of the run
    EXPECT_EQ(runCommandDirectly("reader >out.txt", 1), 0);
    EXPECT_EQ(readFile("out.txt"), "[]\n[]\nend\n");
    EXPECT_TRUE(inp::keyHandlerInstalled());
    EXPECT_EQ(inp::keyboardBufferCount(), 0);
    EXPECT_EQ(pollKeyboard(), 0);
}

TEST_F(RunDirectly, OtherwiseEndOfFileAtOnce) {
    EXPECT_EQ(runCommandDirectly("reader >out.txt", 0), 0);
    EXPECT_EQ(readFile("out.txt"), "end\n");
    EXPECT_TRUE(inp::keyHandlerInstalled());
    // the front-end's own input is untouched
    char buf[8] = {};
    EXPECT_EQ(read(0, buf, sizeof buf), 5);
    EXPECT_STREQ(buf, "ours\n");
    EXPECT_EQ(runCommandDirectly("nosuchprogram", 1), -1);
    EXPECT_TRUE(inp::keyHandlerInstalled());
}

// Every program of a batch file reads the command's input, the later ones
// too, and the front-end waits for the whole batch without spinning.
TEST_F(RunDirectly, EveryProgramOfABatchFileReadsTheCommandsInput) {
    writeFile("slow",
              "#!/bin/sh\nsleep 1\nwhile IFS= read -r l; do echo \"<$l>\"; done\necho end2\n");
    chmod(path("slow").c_str(), 0755);
    writeFile("two.bat", "reader\r\nslow\r\n");
    for (int rets : {1, 0}) {
        SCOPED_TRACE(rets);
        struct rusage before, after;
        getrusage(RUSAGE_SELF, &before);
        EXPECT_EQ(runCommandDirectly("two.bat >out.txt", rets), 0);
        getrusage(RUSAGE_SELF, &after);
        // the first program took both line ends; the second reads end of file
        EXPECT_EQ(readFile("out.txt"), rets ? "[]\n[]\nend\nend2\n" : "end\nend2\n");
        auto seconds = [](const struct rusage& u) {
            return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
                   double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
        };
        // a second of waiting on the second program, not a second of polling
        EXPECT_LT(seconds(after) - seconds(before), 0.5);
    }
    char buf[8] = {};
    EXPECT_EQ(read(0, buf, sizeof buf), 5); // ours is still ours
    EXPECT_STREQ(buf, "ours\n");
}

// A front-end started with no standard input still hands the command its
// input, and has none again afterwards.
TEST_F(RunDirectly, WithOurInputClosedTheCommandStillGetsItsOwn) {
    close(0);
    EXPECT_EQ(runCommandDirectly("reader >out.txt", 1), 0);
    EXPECT_EQ(readFile("out.txt"), "[]\n[]\nend\n");
    EXPECT_EQ(fcntl(0, F_GETFD), -1);
}

// The program stops before anything else when its script has a bad line.
TEST_F(Keyboard, ABadScriptStopsTheFrontEnd) {
    std::string talvoren = tlvtest::program("talvoren");
    ASSERT_FALSE(talvoren.empty());
    writeFile("keys.txt", "tap Down\ntap Dwn\n");
    setenv("TALVOREN_INPUT", path("keys.txt").c_str(), 1);
    int code = dos::runCommand((dos::quoteWord(talvoren) + " 1 >c:\\out.txt").c_str());
    unsetenv("TALVOREN_INPUT");
    EXPECT_EQ(code, 1);
    EXPECT_EQ(readFile("out.txt"),
              "scripted input " + path("keys.txt") + ", line 2: no key is named \"Dwn\"\n");
    EXPECT_FALSE(exists("talvoren.cfg"));
}

} // namespace
