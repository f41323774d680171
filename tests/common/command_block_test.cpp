/*
 * Follows a launch command through its three forms. writeCommandBlock packs settings into the
 * global commandBlock, deriveLaunchBlock turns that text into the shorter launch block, and a
 * LaunchReader feeds parseLaunchBlock, which fills a LaunchState. The tests pin the exact text of
 * each form and the limits at which pieces, lines and list entries are cut or dropped. As
 * commandBlock is shared, its text must be read before the next write, and each launchFromText is
 * paired with launchRelease.
 */
#include "common/command_block.h"
#include "tlvbios/state.h"

#include <gtest/gtest.h>

namespace {

// The base that the cases copy and alter. Buttons and shifts pair by index, so button 29 goes with
// shift 25. Fields not set here keep their defaults.
CommandBlockValues mameValues() {
    CommandBlockValues v;
    v.logging = 1;
    v.start12esc = true;
    v.shifton = true;
    v.skipnag = true;
    v.shiftkey = 1;
    v.coinScan = 6;
    const uint8_t buttons[6] = {29, 56, 57, 30, 31, 16};
    const int shifts[6] = {25, 15, 41, 67, 68, 87};
    for (int i = 0; i < 6; ++i) {
        v.playerButtons[i] = buttons[i];
        v.shift[i] = shifts[i];
    }
    v.emulatorName = "MAME";
    return v;
}

// Takes exactly length bytes, so a wrong length shows up as a mismatch too.
std::string block() {
    return std::string(commandBlock.text, commandBlock.length);
}

TEST(CommandBlock, GoldenBlocks) {
    struct Case {
        const char* name;
        CommandBlockValues v;
        const char* fil;
        bool jukebox;
        const char* remaps;
        const char* want;
    };
    CommandBlockValues plain = mameValues(), noEsc = mameValues(), noremap = mameValues(),
                       off = mameValues(), juke = mameValues(), other = mameValues();
    // Despite its name this case keeps start12esc on, which is why a remap line is still expected.
    // With shifton off that line carries $NOREMAPS$ in place of the list, and logging 0 leaves out
    // the $name$ line.
    noEsc.shifton = false;
    noEsc.logging = 0;
    // Suppresses the remap, nag and shift lines together, although shifton and start12esc stay on.
    noremap.noremap = true;
    off.shifton = off.start12esc = false;
    juke.shifton = juke.start12esc = false;
    juke.logging = -1;
    other.isMame = false;
    other.emulatorName = "Snes9x";
    other.remaptype = 2;
    other.remapdelay = 5;
    other.shiftkey = 2;
    // A zero in the first shift is enough to leave out the whole $shift$ line, though the other
    // five are set.
    other.shift[0] = 0;
    other.start12esc = false;
    // The wanted texts also fix the order of the lines: $com$ comes last, after everything that
    // modifies the launch.
    const Case cases[] = {
        {"remaps, shifts and Start1+2=Esc", plain, nullptr, false, "56,28|29,57,42",
         "::$$Talvoren Command$$::\n$rets$1\n$name$Emu:MAME Game:Pac-Man\n"
         "$remap$1}0}0}1}6}56,28|29,57,42\n$nag$0\n"
         "$shift$29,56,57,30,31,16,}25,15,41,67,68,87,\n$com$mame.exe pacman\n"},
        {"$NOREMAPS$", noEsc, "c:\\mame\\mame.cfg", false, "56,28",
         "::$$Talvoren Command$$::\n$rets$1\n$fil$c:\\mame\\mame.cfg!blah\n"
         "$remap$1}0}0}1}6}$NOREMAPS$\n$nag$0\n$com$mame.exe pacman\n"},
        {"noremap", noremap, "c:\\mame\\mame.cfg", false, "56,28",
         "::$$Talvoren Command$$::\n$rets$1\n$fil$c:\\mame\\mame.cfg!blah\n"
         "$name$Emu:MAME Game:Pac-Man\n$com$mame.exe pacman\n"},
        {"shifton and start12esc off", off, nullptr, false, "56,28",
         "::$$Talvoren Command$$::\n$rets$1\n$name$Emu:MAME Game:Pac-Man\n$com$mame.exe pacman\n"},
        {"jukebox", juke, nullptr, true, "56,28",
         "::$$Talvoren Command$$::\n$rets$1\n$name$|MAME|Pac-Man\n$jukebox$\n"
         "$remap$0}0}0}1}6}$NOREMAPS$\n$com$mame.exe pacman\n"},
        {"another emulator, no shift1", other, nullptr, false, "",
         "::$$Talvoren Command$$::\n$rets$1\n$name$Emu:Snes9x Game:Pac-Man\n$nag$1\n"
         "$com$mame.exe pacman\n"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(
            writeCommandBlock(c.v, "mame.exe pacman", 1, c.fil, "Pac-Man", c.jukebox, c.remaps), 1);
        EXPECT_EQ(commandBlock.service, 'o');
        EXPECT_EQ(block(), c.want) << c.name;
    }
    // Starts a new block, so nothing of the last case may remain in front of $END$.
    writeEndBlock();
    EXPECT_EQ(block(), "::$$Talvoren Command$$::\n$END$\n");
}

// The block holds 8191 bytes. After 8000, a piece of 500 would make 8500 and is dropped, yet the
// later 191 still fits and fills it exactly; then even one character is refused. A drop therefore
// does not close the block to shorter pieces.
TEST(CommandBlock, PiecesThatDoNotFitAreDropped) {
    blockBegin('p');
    std::string big(1000, 'x');
    for (int i = 0; i < 8; ++i)
        blockAppend("%s", big.c_str());               // 8000
    blockAppend("%s", std::string(500, 'y').c_str()); // would pass 8191
    blockAppend("%s", std::string(191, 'z').c_str()); // exactly fills it
    blockAppend("!");
    EXPECT_EQ(commandBlock.length, 8191);
    EXPECT_EQ(block(), std::string(8000, 'x') + std::string(191, 'z'));
    EXPECT_EQ(commandBlock.service, 'p');
}

// A piece longer than the 1040-byte scratch buffer would arrive cut, without
// its line end, and swallow the next line: it is dropped whole.
TEST(CommandBlock, PieceLongerThanItsBufferIsDroppedWhole) {
    // The terminating zero counts as well: 1039 characters plus the zero take up all 1040 bytes.
    blockBegin('o');
    blockAppend("%s\n", std::string(1038, 'a').c_str()); // 1039 with its line end: fits
    blockAppend("%s\n", std::string(1039, 'b').c_str()); // 1040: dropped
    blockAppend("next\n");
    EXPECT_EQ(block(), std::string(1038, 'a') + "\nnext\n");

    CommandBlockValues v = mameValues();
    // Makes the $name$ line too long for one piece. Only that line may vanish; the remap and
    // command lines after it must come through intact.
    std::string title(1100, 't');
    writeCommandBlock(v, "mame.exe pacman", 1, nullptr, title.c_str(), false, "56,28");
    std::string b = block();
    EXPECT_EQ(b.find("$name$"), std::string::npos) << b;
    LaunchInfo info = deriveLaunchBlock(b);
    EXPECT_EQ(info.command, "mame.exe pacman");
    // The command is 15 characters and its line end sits at index 15, so searching from 16 finds
    // the end of the second line and the first two lines are compared.
    EXPECT_EQ(info.launchBlock.substr(0, info.launchBlock.find('\n', 16)),
              "mame.exe pacman\n1}0}0}1}6}56,28");
}

// Line ends in a title become spaces, which keeps the planted $com$ in the middle of the $name$
// line. Markers count only at the start of a line, so the real command is the one derived.
TEST(CommandBlock, TitleCannotPlantACommand) {
    CommandBlockValues v = mameValues();
    writeCommandBlock(v, "mame.exe pacman", 1, nullptr, "Evil\n$com$rm -rf /\r", false, "56,28");
    std::string b = block();
    EXPECT_NE(b.find("Game:Evil $com$rm -rf / \n"), std::string::npos) << b;
    LaunchInfo info = deriveLaunchBlock(b);
    EXPECT_EQ(info.command, "mame.exe pacman");
    EXPECT_EQ(info.launchBlock.rfind("mame.exe pacman\n", 0), 0u);

    // the same text where the launcher looks for its markers
    LaunchReader r;
    // Here $jukebox$ trails the remap line instead of having a line of its own, so it must not
    // switch the mode on, and the shift line after it must still be read.
    launchFromText(r, "mame.exe x\n1}0}0}1}6}$NOREMAPS$ $jukebox$\n29,}25,\n");
    LaunchState s;
    parseLaunchBlock(r, s);
    launchRelease(r);
    EXPECT_FALSE(s.jukebox);
    EXPECT_EQ(s.shiftSource[0], 29);
}

// The command moves from last to first, followed by the jukebox, remap and shift lines without
// their other markers. The path ends before its "!", while a "!" in the name is kept.
TEST(CommandBlock, LaunchBlockDerivation) {
    LaunchInfo info = deriveLaunchBlock(
        "::$$Talvoren Command$$::\n$rets$1\n$fil$c:\\mame\\mame.cfg!blah\n$name$Emu:MAME "
        "Game:Pac!\n"
        "$jukebox$\n$remap$1}0}0}1}6}56,28\n$nag$0\n$shift$29,}25,\n$com$mame.exe pacman\n");
    EXPECT_EQ(info.launchBlock, "mame.exe pacman\n$jukebox$\n1}0}0}1}6}56,28\n29,}25,\n");
    EXPECT_EQ(info.filPath, "c:\\mame\\mame.cfg");
    EXPECT_EQ(info.nameText, "Emu:MAME Game:Pac!");
    EXPECT_TRUE(info.jukebox);
    EXPECT_FALSE(info.endBlock);

    // Without remap and shift lines an empty line and $NOSHIFTS$ take their places, because the
    // reader tells these lines apart by position.
    info = deriveLaunchBlock("::$$Talvoren Command$$::\n$rets$0\n$com$command.com\n");
    EXPECT_EQ(info.launchBlock, "command.com\n\n$NOSHIFTS$\n");
    EXPECT_TRUE(deriveLaunchBlock("::$$Talvoren Command$$::\n$END$\n").endBlock);
}

// The state is used after the reader is released, so it must not depend on the reader's text.
LaunchState parse(const std::string& text) {
    LaunchReader r;
    launchFromText(r, text);
    LaunchState s;
    parseLaunchBlock(r, s);
    launchRelease(r);
    return s;
}

// Alternates sources and targets: 4 items give "10,41,12,43". All values stay between 1 and 255,
// so only the length of the list is tested.
std::string items(int n) {
    std::string s;
    for (int i = 0; i < n; ++i)
        s += (i ? "," : "") + std::to_string(i % 2 ? 40 + i : 10 + i);
    return s;
}

// A zero source ends the table; a full table has no such end, hence the bound.
int remapCount(const LaunchState& s) {
    int n = 0;
    while (n < kRemapEntries && s.remapSource[n])
        ++n;
    return n;
}

// Unlike the remap table, this one is ended by a zero target.
int shiftCount(const LaunchState& s) {
    int n = 0;
    while (n < kShiftEntries && s.shiftTarget[n])
        ++n;
    return n;
}

TEST(LaunchReader, RemapLists) {
    // A list over 80 items is refused whole, not cut to 40 pairs. Pairs with a bad code are
    // skipped without leaving a gap: of 300,28 then 57,42 then 58,0 then 59,-1 only the second
    // stays, and it must be in the first slot for remapCount to see it.
    struct Case {
        const char* name;
        std::string list;
        int entries;
    } cases[] = {
        {"80 items", items(80), 40},
        {"81 items", items(81), 0},
        {"odd count drops the last source", "56,28,57", 1},
        {"$noremaps$", "$noremaps$", 0},
        {"$NoReMaps$", "$NoReMaps$", 0},
        {"scan code outside 1 to 255", "300,28,57,42,58,0,59,-1", 1},
        {"second target outside", "56,28|999,57,42", 1},
        {"not a number", "a,b", 0},
    };
    for (const Case& c : cases) {
        LaunchState s = parse("cmd\n1}0}7}1}6}" + c.list + "\n$NOSHIFTS$\n");
        EXPECT_EQ(remapCount(s), c.entries) << c.name;
    }
    // The fourth field, 2, sets shiftKey to 3 and otherStart to 2. Spaces around the numbers are
    // ignored, and a target without "|" leaves the second target 0.
    LaunchState s = parse("cmd\n1}0}7}2}9} 56 , 28|29 ,57,42\n$NOSHIFTS$\n");
    EXPECT_TRUE(s.start12esc);
    EXPECT_EQ(s.remapDelay, 7);
    EXPECT_EQ(s.shiftKey, 3);
    EXPECT_EQ(s.otherStart, 2);
    EXPECT_EQ(s.coinScan, 9);
    EXPECT_EQ(s.remapSource[0], 56);
    EXPECT_EQ(s.remapTarget1[0], 28);
    EXPECT_EQ(s.remapTarget2[0], 29);
    EXPECT_EQ(s.remapSource[1], 57);
    EXPECT_EQ(s.remapTarget1[1], 42);
    EXPECT_EQ(s.remapTarget2[1], 0);

    s = parse("cmd\n");
    EXPECT_EQ(s.coinScan, 4); // until a remap line sets it
    EXPECT_EQ(s.shiftKey, 2);
    EXPECT_EQ(remapCount(s), 0);
    EXPECT_EQ(shiftCount(s), 0);
}

TEST(LaunchReader, ShiftLists) {
    // The first zero or missing number on either side ends the list: a zero third source leaves 2
    // entries, a zero second target leaves 1, whatever follows.
    struct Case {
        const char* line;
        int entries;
    } cases[] = {
        {"29,56,57,30,31,16,}25,15,41,67,68,87,", 6},
        {"29,56,0,30,31,16,}25,15,41,67,68,87,", 2},
        {"29,56,57,30,31,16,}25,0,41,67,68,87,", 1},
        {"29,56,}25,15,", 2},
        {"$NOSHIFTS$", 0},
        {"", 0},
    };
    // The empty second line stands for the remap line, so the list lands where shifts are read.
    for (const Case& c : cases)
        EXPECT_EQ(shiftCount(parse(std::string("cmd\n\n") + c.line + "\n")), c.entries) << c.line;
}

TEST(LaunchReader, LinesAndJukebox) {
    // The command is cut to 1023 characters and the rest of its line skipped; otherwise the
    // remainder would be taken for the next line and the later counts would be wrong.
    std::string longCommand(1500, 'c');
    LaunchState s = parse(longCommand + "\n$jukebox$\n1}0}0}1}6}56,28\n29,}25,\n");
    EXPECT_EQ(std::string(s.command), std::string(1023, 'c'));
    EXPECT_TRUE(s.jukebox);
    EXPECT_EQ(remapCount(s), 1);
    EXPECT_EQ(shiftCount(s), 1);

    // the launcher copies at most 8191 bytes and ends the text
    LaunchReader r;
    // One line without an end: the first read returns its first 1023 characters and uses up the
    // rest. The next read fails and must empty the buffer, not leave the old text there.
    launchFromText(r, std::string(9000, 'x'));
    char line[kLaunchLine + 1];
    ASSERT_TRUE(launchNextLine(r, line, kLaunchLine));
    EXPECT_EQ(std::string(line).size(), 1023u);
    EXPECT_FALSE(launchNextLine(r, line, kLaunchLine));
    EXPECT_STREQ(line, "");
    launchRelease(r);
}

TEST(LaunchReader, FieldsAndNumbers) {
    char out[64];
    // Fields count from 1. Trailing spaces are trimmed, max cuts a long field, and a field past
    // the last comes back empty.
    struct Case {
        const char* text;
        int k, max;
        const char* want;
    } cases[] = {
        {"a}b}c", 2, 10, "b"},   {"a} b  }c", 2, 10, "b"}, {"a}b}c", 4, 10, ""},
        {"abcdef", 1, 3, "abc"}, {"}x", 1, 10, ""},        {"a}b}", 3, 10, ""},
    };
    for (const Case& c : cases) {
        blockField(out, c.text, c.k, c.max, '}');
        EXPECT_STREQ(out, c.want) << c.text << " " << c.k;
    }
    // The count is the number of separators plus one, so an empty text has one item and a trailing
    // comma adds an empty one.
    EXPECT_EQ(blockItemCount("", ','), 1);
    EXPECT_EQ(blockItemCount("1,2,3", ','), 3);
    EXPECT_EQ(blockItemCount("1,2,", ','), 3);
    // Reading stops at the first character that is no digit, text without digits gives 0, and a
    // number too large stops at the int maximum instead of wrapping.
    EXPECT_EQ(blockNumber("  -12x"), -12);
    EXPECT_EQ(blockNumber("+7"), 7);
    EXPECT_EQ(blockNumber("abc"), 0);
    EXPECT_EQ(blockNumber(""), 0);
    EXPECT_EQ(blockNumber("99999999999999999999"), 2147483647);
}

} // namespace
