/*
 * Checks how lines of emulator definition files end up in the slots of emulators[], and how the
 * current slot and a game's remap list are chosen. The temporary directory of the fixture serves
 * as drive C:, so a file written as snes/snes.cfg is the one found through path=c:\snes. Slots,
 * settings and catalogue are globals that outlive a test, so state is put back or filled in before
 * use. The tests of single lines work on slot 1 directly; the others first call initMameDef for
 * slot 0 or loadEmulatorDefs for the whole list.
 */
#include "frontend/catalogue/catalogue.h"
#include "frontend/emulators/emulators.h"
#include "frontend/launch/reload.h"
#include "frontend/state/state.h"
#include "platform/dos/dos.h"
#include "tests/support/tempdir.h"

#include <cstring>

namespace {

class EmulatorsTest : public tlvtest::TempDirTest {
  protected:
    void SetUp() override {
        TempDirTest::SetUp();
        bindMameSettings();
        setDefaults();
        std::strcpy(startDirectory, "C:\\");
        // Slot 1 is prepared by hand because single lines are applied without loadEmulatorDefs. A
        // blocktext of 1 is also what that function leaves in a slot whose file does not mention
        // it.
        std::memset(&emulators[1], 0, sizeof emulators[1]);
        emulators[1].blocktext = 1;
    }
    EmulatorDef& e1() { return emulators[1]; }
};

// A key counts only at the start of a line, after blanks, and its value ends at a second '=':
// "-a=b -c" leaves "-a". The path and rompath values get backslashes and a closing one, and a line
// without '=' is its own value.
TEST_F(EmulatorsTest, KeywordRule) {
    struct Case {
        const char* line;
        const char* field; // which text of slot 1 it sets
        const char* value;
    } cases[] = {
        {"rompathid=@d:\\roms", "rompathid", "d:\\roms"},
        {"   exe = mame.exe", "exe", "mame.exe"},
        {"exe=inifile.exe", "exe", "inifile.exe"},
        {"defaultoptions=-a=b -c", "defaultoptions", "-a"},
        {"path=/usr/games/snes", "path", "\\usr\\games\\snes\\"},
        {"rompath=roms/x", "rompath", "roms\\x\\"},
        {"name", "name", "name"},
        {"clist2=Shooters", "clist2", "Shooters"},
        {"name=A name far longer than the thirty-one characters of the field", "name",
         "A name far longer than the thir"},
    };
    // An unknown field name gives "?", which no case expects, so a slip in the table fails instead
    // of passing unnoticed.
    auto field = [&](const char* f) -> std::string {
        EmulatorDef& e = e1();
        if (!std::strcmp(f, "rompathid")) return e.rompathid;
        if (!std::strcmp(f, "exe")) return e.exe;
        if (!std::strcmp(f, "defaultoptions")) return e.defaultoptions;
        if (!std::strcmp(f, "path")) return e.path;
        if (!std::strcmp(f, "rompath")) return e.rompath;
        if (!std::strcmp(f, "name")) return e.name;
        if (!std::strcmp(f, "clist2")) return e.customListNames[2];
        return "?";
    };
    for (const Case& c : cases) {
        std::memset(&e1(), 0, sizeof e1());
        applyEmulatorLine(1, c.line);
        EXPECT_EQ(field(c.field), c.value) << c.line;
        // The key "rompathid" contains both "rompath" and "path", so matching by a part of the key
        // would fill those fields as well.
        if (!std::strcmp(c.field, "rompathid")) {
            EXPECT_STREQ(e1().rompath, "") << c.line;
            EXPECT_STREQ(e1().path, "") << c.line;
        }
        // Here "ini" occurs only inside the value and must not be taken for a key.
        if (!std::strcmp(c.line, "exe=inifile.exe")) {
            EXPECT_STREQ(e1().ini, "");
        }
    }

    // ignored lines change nothing
    std::memset(&e1(), 0, sizeof e1());
    // Keys are case-sensitive, so "Name" is not "name"; the others are a comment, unknown keys and
    // a line with no key.
    for (const char* line :
         {"Name=Foo", "# exe=foo.exe", "modexmode=1", "svgaincabopts=-x", "nothing here"})
        applyEmulatorLine(1, line);
    EmulatorDef zero;
    std::memset(&zero, 0, sizeof zero);
    // Both structures were cleared by memset, padding included, so a byte comparison is valid and
    // covers fields not named here.
    EXPECT_EQ(std::memcmp(&e1(), &zero, sizeof zero), 0);

    // The value is stored inverted: 0 in the file becomes 1 in the slot.
    applyEmulatorLine(1, "redirect=0");
    EXPECT_EQ(e1().redirect, 1);
    applyEmulatorLine(1, "redirect=1");
    EXPECT_EQ(e1().redirect, 0);
    // The shift keys count from 1, so shift3 is shift[2], whereas clist2 above is
    // customListNames[2].
    applyEmulatorLine(1, "shift3=41");
    EXPECT_EQ(e1().shift[2], 41);
    // Digits are read up to the first other character: "1x" gives 1 and "yes" gives 0.
    applyEmulatorLine(1, "supportsrot=1x");
    EXPECT_EQ(e1().supportsrot, 1);
    applyEmulatorLine(1, "needzipext=yes");
    EXPECT_EQ(e1().needzipext, 0);

    // a long value is cut to its field, not to 128 characters
    std::string remaps = "remaplist=";
    // The loop stops at 604 characters: 10 for the key and '=', and 66 pairs of 9. Of the 594 in
    // the value, 511 fit beside the closing zero.
    while (remaps.size() < 600)
        remaps += "56,28|29,";
    applyEmulatorLine(1, remaps.c_str());
    EXPECT_EQ(std::strlen(e1().remaplist), 511u);
}

// After '@' the text is taken literally; otherwise it is a key looked up in the ini file and
// returned in capitals. A missing key, a missing file or an empty value gives "roms". The lookup
// happens while the line is applied, so path and ini must come before rompathid, as the fourth
// case shows.
TEST_F(EmulatorsTest, PathTypeValues) {
    writeFile("snes/snes.cfg",
              "#rompath=commented\r\n  RomPath = /home/Bob/roms\r\npcx=snaps/pcx\r\n");
    struct Case {
        std::vector<const char*> lines;
        const char* rompathid;
    } cases[] = {
        {{"path=c:\\snes", "ini=snes.cfg", "rompathid=@roms/My ROMs"}, "roms/My ROMs"},
        {{"path=c:/snes", "ini=snes.cfg", "rompathid=rompath"}, "/HOME/BOB/ROMS"},
        {{"path=c:\\snes", "ini=snes.cfg", "rompathid=missing"}, "roms"},
        {{"rompathid=rompath", "path=c:\\snes", "ini=snes.cfg"}, "roms"},
        {{"path=c:\\snes", "ini=nofile.cfg", "rompathid=rompath"}, "roms"},
        {{"path=c:\\snes", "ini=snes.cfg", "rompathid="}, "roms"},
    };
    for (const Case& c : cases) {
        std::memset(&e1(), 0, sizeof e1());
        e1().iniusesequal = 1;
        for (const char* l : c.lines)
            applyEmulatorLine(1, l);
        EXPECT_STREQ(e1().rompathid, c.rompathid) << c.lines[2];
    }
    // This relies on the path and ini that the last case left in the slot.
    applyEmulatorLine(1, "pcxdir=pcx");
    EXPECT_STREQ(e1().pcxdir, "SNAPS/PCX");
    EXPECT_STREQ(e1().path, "c:\\snes\\");

    // key, blank and value
    writeFile("snes/blank.cfg", "rompath   d:\\roms;e:\\more\n");
    // Clearing the slot also sets iniusesequal to 0, which makes a blank the separator between key
    // and value.
    std::memset(&e1(), 0, sizeof e1());
    for (const char* l : {"path=c:\\snes", "ini=blank.cfg", "rompathid=rompath"})
        applyEmulatorLine(1, l);
    EXPECT_STREQ(e1().rompathid, "D:\\ROMS;E:\\MORE");

    char out[16];
    // The limit of 8 includes the closing zero, so 7 characters remain. A cut text still counts as
    // found, while an empty one returns 0 and clears the buffer.
    EXPECT_EQ(lookupEmulatorValue("@a-much-longer-text", out, 8, 1), 1);
    EXPECT_STREQ(out, "a-much-");
    EXPECT_EQ(lookupEmulatorValue("", out, 8, 1), 0);
    EXPECT_STREQ(out, "");
}

TEST_F(EmulatorsTest, BuiltInMameDefinition) {
    applySettingsLine("mamepath=c:/mame");
    settings.incabinet = 1;
    initMameDef();
    EmulatorDef& m = emulators[0];
    EXPECT_STREQ(m.path, "c:\\mame\\");
    EXPECT_EQ(findTextSetting("mamepath")->var, m.path); // the very same storage
    EXPECT_STREQ(m.rompathid, ".;roms");
    EXPECT_STREQ(m.pngdir, "snap");
    EXPECT_STREQ(m.cabdir, "cabinets");
    EXPECT_STREQ(m.incabinetopts, "-monitor arcade");
    EXPECT_STREQ(m.exe, "mame.exe");
    EXPECT_STREQ(m.customListNames[0], "Standard");
    EXPECT_STREQ(m.customListNames[3], "list 3");
    EXPECT_EQ(m.redirect, 0);
    EXPECT_EQ(m.shift[5], 87);
    EXPECT_STREQ(m.norot, "-norotate");

    // Keys found in mame.cfg replace the built-in directories; pcxdir has no line there and keeps
    // its default.
    writeFile("mame/mame.cfg", "rompath=roms;d:\\roms\nsnap=shots\n");
    initMameDef();
    EXPECT_STREQ(m.rompathid, "ROMS;D:\\ROMS");
    EXPECT_STREQ(m.pngdir, "SHOTS");
    EXPECT_STREQ(m.pcxdir, "pcx");

    // These lines reach slot 0 without another initMameDef, because the settings write straight
    // into it.
    applySettingsLine("clist2=Racing");
    EXPECT_STREQ(m.customListNames[2], "Racing");
    applySettingsLine("redirectmame=0");
    EXPECT_EQ(m.redirect, 1);
}

TEST_F(EmulatorsTest, DefinitionFilesLimitsSortAndSkip) {
    // Written from 31 down to 1, so the ascending slots must come from sorting and not from the
    // order of creation.
    for (int i = 31; i >= 1; --i) {
        char name[16], body[32];
        std::snprintf(name, sizeof name, "emu%02d.app", i);
        std::snprintf(body, sizeof body, "name=Emu %02d\r\n", i);
        writeFile(name, body);
    }
    writeFile("neogeo.app", "name=NeoGeo\n");
    writeFile(".hidden.app", "name=Hidden\n");
    // The limit of 30 includes MAME in slot 0, which leaves room for 29 files.
    EXPECT_EQ(loadEmulatorDefs(), 30);
    EXPECT_EQ(emulatorCount, 30);
    EXPECT_STREQ(emulators[0].name, "MAME");
    EXPECT_STREQ(emulators[1].name, "Emu 01");
    EXPECT_STREQ(emulators[29].name, "Emu 29"); // the 30th file found is left unread
    for (int i = 0; i < emulatorCount; ++i)
        EXPECT_STRNE(emulators[i].name, "NeoGeo");
    EXPECT_EQ(emulators[5].blocktext, 1);
    EXPECT_EQ(emulators[5].remapdelay, 1);
    EXPECT_STREQ(emulators[5].customListNames[0], "Standard");
    // the lists a definition does not name are named as MAME's are
    EXPECT_STREQ(emulators[5].customListNames[1], "list 1");
    EXPECT_STREQ(emulators[5].customListNames[7], "list 7");
    writeFile("emu05.app", "name=Emu 05\nclist2=Shooters\n");
    ASSERT_EQ(loadEmulatorDefs(), 30);
    EXPECT_STREQ(emulators[5].customListNames[1], "list 1");
    EXPECT_STREQ(emulators[5].customListNames[2], "Shooters");
}

// The argument is a slot number, not a step: with three slots, -1 leads to the last one, 2, and 3
// leads back to 0.
TEST_F(EmulatorsTest, ChangeEmulatorWraps) {
    writeFile("a.app", "name=A\n");
    writeFile("b.app", "name=B\n");
    ASSERT_EQ(loadEmulatorDefs(), 3);
    EXPECT_EQ(changeEmulator(-1), 2);
    EXPECT_EQ(settings.curremu, 2);
    EXPECT_STREQ(currentEmulator().name, "B");
    EXPECT_EQ(settings.lastgame[2], -1);
    EXPECT_EQ(changeEmulator(3), 0);
    EXPECT_EQ(changeEmulator(1), 1);
    settings.curremu = 7; // from a damaged settings file
    EXPECT_EQ(currentSlot(), 0);
}

TEST_F(EmulatorsTest, GameRemapFile) {
    initMameDef();
    std::strcpy(emulators[0].remaplist, "56,28");
    settings.curremu = 0;
    std::memset(&gameCatalogue[0], 0, sizeof gameCatalogue[0]);
    std::strcpy(gameCatalogue[0].name, "PACMAN");
    catalogueCount = 1;
    char out[512];
    gameRemapList(0, out);
    EXPECT_STREQ(out, "56,28");
    // The file lies in a directory named after the emulator and bears the game's name. The first
    // remaplist line that is not a comment wins, so "3,4" is not reached.
    writeFile("MAME/pacman.rmp",
              "# remaplist=1,2\r\nnothing\r\n remaplist =  57,42 \r\nremaplist=3,4\r\n");
    gameRemapList(0, out); // the game at that index of the catalogue
    EXPECT_STREQ(out, "57,42");
    gameRemapList(1, out); // outside the catalogue: the emulator's list
    EXPECT_STREQ(out, "56,28");
}

} // namespace
