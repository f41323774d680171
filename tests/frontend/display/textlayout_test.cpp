/*
 * Checks how a list cursor moves and how text is cut, padded, formatted and wrapped, mostly by
 * running tables of inputs against results worked out by hand. The code under test reads global
 * state: the settings, uiState, actionStates and optionTexts. The cursor tests therefore start
 * from default settings, and each case writes the settings it depends on before it makes the call.
 * The selection and first row are passed by reference and changed in place, so tables copy them
 * first, while the random test carries them from move to move.
 */
#include "frontend/display/textlayout.h"
#include "frontend/input/keyboard.h"
#include "frontend/settings/settings.h"
#include "frontend/state/state.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

struct Actions {
    // One byte per action, zero for not pressed. The tests here press with 1 and, in the
    // keyboard's own array, with 0x80; both move the cursor.
    uint8_t state[kKeyActions] = {};
    Actions(std::initializer_list<KeyAction> on) {
        for (KeyAction a : on)
            state[a] = 1;
    }
};

class ListCursorTest : public ::testing::Test {
  protected:
    void SetUp() override {
        setDefaults();
        // Outside kStateBrowse moveListCursor keeps the selection and the view inside the list
        // itself, which the table below relies on.
        uiState = 5; // a window's list
    }
    // uiState is global and outlives the fixture, so it is put back for whatever test runs next.
    void TearDown() override { uiState = kStateBrowse; }
};

TEST_F(ListCursorTest, Moves) {
    struct Case {
        const char* what;
        bool wrap, diagonals;
        // n entries, v rows shown, s the selected entry, f the entry on the first row. A page
        // moves both s and f by v: from s 8, f 6 with 10 entries, a wrapping page down gives 12 -
        // 10 = 2, and f is drawn back to 2 so that the selection stays visible.
        int n, v, s, f;
        std::vector<KeyAction> actions;
        int wantS, wantF;
        bool changed;
    } cases[] = {
        {"down inside the rows", false, false, 10, 4, 1, 0, {kdown}, 2, 0, true},
        {"down scrolls", false, false, 10, 4, 3, 0, {kdown}, 4, 1, true},
        {"down on the last", false, false, 10, 4, 9, 6, {kdown}, 9, 6, false},
        {"down on the last wraps", true, false, 10, 4, 9, 6, {kdown}, 0, 0, true},
        {"up on the first", false, false, 10, 4, 0, 0, {kup}, 0, 0, false},
        {"up on the first wraps", true, false, 10, 4, 0, 0, {kup}, 9, 6, true},
        {"up on the first shown", false, false, 10, 4, 4, 4, {kup}, 3, 3, true},
        {"page down", false, false, 10, 4, 1, 0, {kright}, 5, 4, true},
        {"page down past the end", false, false, 10, 4, 8, 6, {kright}, 9, 6, true},
        {"page down past the end wraps", true, false, 10, 4, 8, 6, {kright}, 2, 2, true},
        {"page up past the start", false, false, 10, 4, 1, 0, {kleft}, 0, 0, true},
        {"page up past the start wraps", true, false, 10, 4, 1, 0, {kleft}, 7, 4, true},
        {"diagonal without diagonals steps",
         false,
         false,
         10,
         4,
         1,
         0,
         {kdown, kright},
         2,
         0,
         true},
        {"diagonal with diagonals pages too",
         false,
         true,
         10,
         4,
         1,
         0,
         {kdown, kright},
         6,
         4,
         true},
        {"player 2", false, false, 10, 4, 1, 0, {k2down}, 2, 0, true},
        {"player 2 pages", false, false, 10, 4, 5, 4, {k2left}, 1, 0, true},
        {"list shorter than the rows", false, false, 3, 4, 0, 0, {kright}, 2, 0, true},
        {"empty list", true, true, 0, 4, 0, 0, {kdown, kright}, 0, 0, false},
        {"nothing pressed", true, false, 10, 4, 5, 3, {}, 5, 3, false},
    };
    for (const Case& c : cases) {
        // Both settings are written for each case, off as well as on, because they would otherwise
        // carry over from the case before.
        applySettingsLine(c.wrap ? "wrapcursor=1" : "wrapcursor=0");
        applySettingsLine(c.diagonals ? "diagonals=1" : "diagonals=0");
        Actions a({});
        for (KeyAction k : c.actions)
            a.state[k] = 1;
        // Set to a nonzero value first, so that a reset to 0 by a real move can be told from a
        // value left alone.
        settings.runstate = 1;
        // Copies, since the call changes them and the starting values are needed again for the
        // runstate check.
        int s = c.s, f = c.f;
        EXPECT_EQ(moveListCursor(s, c.n, f, c.v, a.state), c.changed) << c.what;
        EXPECT_EQ(s, c.wantS) << c.what;
        EXPECT_EQ(f, c.wantF) << c.what;
        // only a move that moved forgets the last run
        EXPECT_EQ(settings.runstate, s != c.s || f != c.f ? 0 : 1) << c.what;
    }
}

// Whatever the player does, a window's selection stays in the list and on a
// shown row, and the rows shown stay inside the list.
TEST_F(ListCursorTest, BoundAfterEveryMove) {
    // The fixed seed gives the same moves on each run, so a failure can be repeated.
    std::mt19937 rng(7);
    const KeyAction moves[] = {kup, kdown, kleft, kright, k2up, k2down, k2left, k2right};
    for (int round = 0; round < 400; ++round) {
        applySettingsLine(rng() % 2 ? "wrapcursor=1" : "wrapcursor=0");
        applySettingsLine(rng() % 2 ? "diagonals=1" : "diagonals=0");
        // n runs from 0 to 29, so empty lists and lists shorter than the rows occur; v runs from 1
        // to 12, as the checks need at least one row to hold the selection.
        int n = static_cast<int>(rng() % 30), v = 1 + static_cast<int>(rng() % 12);
        int s = 0, f = 0;
        for (int step = 0; step < 40; ++step) {
            Actions a({moves[rng() % 8]});
            // About one step in four presses a second action, which may be the opposite direction
            // or the same one again.
            if (rng() % 4 == 0) a.state[moves[rng() % 8]] = 1;
            moveListCursor(s, n, f, v, a.state);
            ASSERT_GE(f, 0);
            // With 10 entries on 4 rows the first row may be at most 6; with 3 entries on 4 rows
            // it must stay 0.
            ASSERT_LE(f, std::max(0, n - v)) << n << " " << v;
            ASSERT_LE(f, s);
            // An empty list still has selection 0, hence the floor of 1. That s is not negative
            // follows from f >= 0 and f <= s.
            ASSERT_LT(s, std::max(n, 1));
            ASSERT_LT(s, f + v);
        }
    }
}

TEST_F(ListCursorTest, MainListLeavesTheViewToTheLoop) {
    uiState = kStateBrowse;
    applySettingsLine("wrapcursor=0");
    // One page of 4 rows is added to both values without a clamp: 8 + 4 = 12 and 6 + 4 = 10, past
    // the end of a list of 10.
    Actions a({kright});
    int s = 8, f = 6;
    EXPECT_TRUE(moveListCursor(s, 10, f, 4, a.state));
    EXPECT_EQ(s, 12); // the view's own clamp follows
    EXPECT_EQ(f, 10);
}

// Without an array of its own the keyboard's action states move the cursor,
// and a move of player 2 hands a cocktail cabinet to that side.
TEST_F(ListCursorTest, KeyboardActionsAndTheCocktailSide) {
    applySettingsLine("cocktailmode=1");
    applySettingsLine("cocktaildelay=0");
    settings.playercontrol = 0;
    // Action states left over from elsewhere would move the cursor too.
    std::fill(std::begin(actionStates), std::end(actionStates), 0);
    actionStates[k2down] = 0x80;
    int s = 1, f = 0;
    EXPECT_TRUE(moveListCursor(s, 10, f, 4));
    EXPECT_EQ(s, 2);
    EXPECT_EQ(settings.playercontrol, 1);
    // Released before player 1 presses up; otherwise both players' actions would count in the next
    // call.
    actionStates[k2down] = 0;
    actionStates[kup] = 0x80;
    EXPECT_TRUE(moveListCursor(s, 10, f, 4));
    EXPECT_EQ(s, 1);
    EXPECT_EQ(settings.playercontrol, 0);
    actionStates[kup] = 0;
}

// The result is the longest tail that starts at a word and fits in n characters, without its
// leading blanks. "World Warrior" is 13 long, so a limit of 12 leaves only "Warrior". Trailing
// blanks are kept and do not count towards the limit.
TEST(FitTail, Cases) {
    struct Case {
        const char* text;
        int n;
        const char* want;
    } cases[] = {
        {"", 10, ""},
        {" The World Warrior", 13, "World Warrior"},
        {" The World Warrior", 12, "Warrior"},
        {" The World Warrior", 100, "The World Warrior"},
        {" one two", 3, "two"},
        {"Warrior", 3, ""}, // no whole word fits
        {"abc  ", 3, "abc  "},
        {"   ", 5, ""},
        {"abc", 0, ""},
        {"abc", -2, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(fitTail(c.text, c.n), c.want) << '"' << c.text << "\" " << c.n;
}

// The result is exactly width characters. The head up to the colon comes first and the rest is cut
// with whole words kept at its end: at width 30 the 18 of "Street Fighter II:" leave 12, "Warrior"
// takes 7, and 5 blanks pad the row. A colon with only blanks after it is dropped.
TEST(GameRowText, Cases) {
    struct Case {
        const char* description;
        int width;
        std::string want;
    } cases[] = {
        {"Pac-Man", 10, "Pac-Man   "},
        {"Street Fighter II: The World Warrior", 30, "Street Fighter II:Warrior     "},
        {"Street Fighter II: The World Warrior", 36, "Street Fighter II:The World Warrior "},
        {"A very long head name: x", 10, "A very lon"},
        {"Title:   ", 8, "Title   "},
        {"Galaxian Part Four", 8, "Galaxian"},
        {"Gauntlet", 98, "Gauntlet" + std::string(90, ' ')},
    };
    for (const Case& c : cases)
        EXPECT_EQ(gameRowText(c.description, c.width), c.want) << c.description;
}

TEST(SettingValueText, Kinds) {
    setDefaults();
    fillSettingOptionLists();
    // Gives the kind 6 cases known words, as with offset 0 their value picks text 0 or 1.
    std::snprintf(optionTexts[0], kOptionTextSize, "No");
    std::snprintf(optionTexts[1], kOptionTextSize, "Yes");
    struct Case {
        // Kinds 1 and 6 clamp the value to the range before picking a text, so 999 reads as 723
        // and 7 as 1. Kind 2 adds two decimals to a whole number, while kind 5 takes hundredths:
        // 150 becomes "1.50".
        int kind, minimum, maximum, offset, value;
        const char* want;
    } cases[] = {
        {1, 720, 723, 0, 721, "Pastel"},
        {1, 720, 723, 0, 999, "Blue"}, // a value from a file, kept to the range
        {1, 720, 723, 0, -5, "Standard"},
        {0, 0, 360, 0, 120, "120"},
        {2, 0, 9, 0, 3, "3.00"},
        {5, -200, 200, 0, 150, "1.50"},
        {5, -200, 200, 0, -150, "-1.50"},
        {5, -200, 200, 0, 5, "0.05"},
        {6, 0, 1, 0, 1, "Yes"},
        {6, 0, 1, 0, 7, "Yes"},
    };
    for (const Case& c : cases) {
        SettingItem item = {};
        item.kind = c.kind;
        item.minimum = c.minimum;
        item.maximum = c.maximum;
        item.textOffset = c.offset;
        item.value = static_cast<int16_t>(c.value);
        EXPECT_EQ(settingValueText(item), c.want) << c.kind << " " << c.value;
    }
}

std::vector<std::string> wrapped(const char* text, int width, bool skipBlanks) {
    std::vector<std::string> lines;
    // nextWrappedLine moves this position on past what it has used, so it must live across the
    // calls.
    size_t at = 0;
    std::string line;
    // The cap of 50 lines ends the loop even if the position stopped advancing, turning a hang
    // into a failed comparison.
    while (nextWrappedLine(text, width, skipBlanks, at, line) && lines.size() < 50)
        lines.push_back(line);
    return lines;
}

TEST(WrappedText, Lines) {
    using L = std::vector<std::string>;
    // A word longer than the width is cut at the width, and runs of "^" give no empty lines.
    // Without skipBlanks the blank at a break opens the next line and counts in its width: " brown
    // fox" fills all 10.
    struct Case {
        const char* text;
        int width;
        bool skipBlanks;
        L want;
    } cases[] = {
        {"one^two", 40, false, L{"one", "two"}}, // "^" breaks even where both would fit
        {"^^one^^^two^", 40, false, L{"one", "two"}},
        {"the quick brown fox", 10, false, L{"the quick", " brown fox"}},
        {"the quick brown fox", 10, true, L{"the quick", "brown fox"}},
        {"abcdefghij", 4, false, L{"abcd", "efgh", "ij"}},
        // a blank at a line's start is no break point
        {" abcdefghijk", 5, false, L{" abcd", "efghi", "jk"}},
        {"ab  cd  ef", 3, false, L{"ab", " ", " cd", " ", " ef"}},
        {"", 10, false, L{}},
        {"^^^", 10, false, L{}},
        {"word", 0, false, L{}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(wrapped(c.text, c.width, c.skipBlanks), c.want) << c.text;
}

TEST(WrappedText, CountsAndSkips) {
    // At width 20 this makes four lines: "Two short", "phrases joined", "and a third line" and
    // "that wraps"; adding " that" to the third would make 21.
    const char* text = "Two short^phrases joined^and a third line that wraps";
    // count only measures a text: max lines and the row do not matter
    EXPECT_EQ(drawWrappedText(text, 0, 20, 1, 0, 0, true, true), 4);
    // The sixth argument skips lines from the start: 4 - 1 = 3, and skipping more than there are
    // gives 0, not a negative count.
    EXPECT_EQ(drawWrappedText(text, 0, 20, 1, 0, 1, true, true), 3);
    EXPECT_EQ(drawWrappedText(text, 0, 20, 1, 0, 9, true, true), 0);
    // With counting off, the fourth argument limits the result, so only 2 of the 4 lines are
    // reported.
    EXPECT_EQ(drawWrappedText(text, 0, 20, 2, 0, 0, false, true), 2);
    EXPECT_EQ(drawWrappedText(text, 0, 20, 0, 0, 0, false, true), 0);
    EXPECT_EQ(drawWrappedText("", 0, 20, 5, 0, 0, true, true), 0);
}

} // namespace
