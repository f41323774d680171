/*
 * Checks how DOS paths become host paths and how drives and current directories are kept. The
 * fixture builds a small tree and a drive table in which C is the test directory, D a directory
 * below it and E one that does not exist. The tests then resolve paths, change directories and
 * rebuild the table, watching the critical error flag, which separates a drive that is not there
 * from a file that is merely missing.
 */
#include "platform/dos/dos.h"
#include "tests/support/tempdir.h"

#include <unistd.h>

namespace {

class DosPaths : public tlvtest::TempDirTest {
  protected:
    void SetUp() override {
        TempDirTest::SetUp();
        writeFile("mame/roms/Pacman.zip", "z");
        // Stored without an extension, so that mame.exe and mame.com have a host program to fall
        // back on.
        writeFile("mame/mame", "#!");
        writeFile("games/Long Name File.txt", "l");
        writeFile("Long Directory/f.txt", "f");
        writeFile("ddrive/data/x.dat", "x");
        // The second argument becomes drive C, as the spec does not name it. The directory for E
        // is never created, which makes it a mapped drive with nothing behind it.
        dos::initDrives(("D=" + path("ddrive") + ";E=" + path("nowhere")).c_str(), root);
    }
};

TEST_F(DosPaths, TranslatesDosPathsToHostPaths) {
    // ".." stops at the root of the drive: in "c:\\mame\\..\\..\\..\\etc\\passwd" the first one
    // leaves mame, the other two change nothing, and the result is etc/passwd below the test
    // directory. A path with a leading slash but no drive is a host path. ".exe" is dropped only
    // if the bare name exists, so other.exe keeps it.
    struct Case {
        const char* dos;
        std::string host; // relative to the test directory unless absolute
    } cases[] = {
        {"c:\\mame\\roms\\pacman.zip", "mame/roms/Pacman.zip"},
        {"C:\\MAME\\ROMS\\", "mame/roms"},
        {"c:/mame/roms/PACMAN.ZIP", "mame/roms/Pacman.zip"},
        {"c:\\..\\..\\mame", "mame"},
        {"c:\\mame\\..\\..\\..\\etc\\passwd", "etc/passwd"},
        {"c:\\mame\\.\\roms", "mame/roms"},
        {"d:\\data\\X.DAT", "ddrive/data/x.dat"},
        {"d:\\..\\mame", "ddrive/mame"},
        {"mame\\roms", "mame/roms"},
        {"..\\..\\mame", "mame"},
        {"c:newfile.txt", "newfile.txt"},
        {"c:\\games\\LONGNA~1.TXT", "games/Long Name File.txt"},
        {"c:\\longdi~1\\F.TXT", "Long Directory/f.txt"},
        {"c:\\mame\\mame.exe", "mame/mame"},
        {"c:\\mame\\MAME.EXE", "mame/mame"},
        {"c:\\mame\\mame.com", "mame/mame"},
        {"c:\\mame\\other.exe", "mame/other.exe"},
        {"\\usr\\bin", "/usr/bin"},
        {"/usr/bin", "/usr/bin"},
        {"\\usr\\..\\usr\\bin", "/usr/bin"},
    };
    for (const Case& c : cases) {
        std::string host;
        ASSERT_EQ(dos::hostPath(c.dos, host), dos::PathOk) << c.dos;
        std::string want = c.host[0] == '/' ? c.host : path(c.host);
        EXPECT_EQ(host, want) << c.dos;
        EXPECT_FALSE(dos::criticalErrorTest()) << c.dos;
    }
}

TEST_F(DosPaths, UnmappedOrMissingDriveSetsTheCriticalErrorFlag) {
    for (const char* p : {"f:\\x", "e:\\x", "E:", "f:"}) {
        // Cleared on each pass, or the flag raised by the path before would satisfy the check.
        dos::criticalErrorClear();
        std::string host;
        EXPECT_EQ(dos::hostPath(p, host), dos::PathNoDrive) << p;
        EXPECT_TRUE(dos::criticalErrorTest()) << p;
    }
}

TEST_F(DosPaths, ReadableFileTest) {
    EXPECT_TRUE(dos::fileReadable("c:\\mame\\roms\\PACMAN.ZIP"));
    EXPECT_FALSE(dos::criticalErrorTest());

    // a missing file of a mapped drive fails without a critical error
    EXPECT_FALSE(dos::fileReadable("c:\\mame\\roms\\missing.zip"));
    EXPECT_FALSE(dos::criticalErrorTest());

    // a directory is not a readable file
    EXPECT_FALSE(dos::fileReadable("c:\\mame"));
    EXPECT_FALSE(dos::criticalErrorTest());

    EXPECT_FALSE(dos::fileReadable("f:\\pacman.zip"));
    EXPECT_TRUE(dos::criticalErrorTest());
    EXPECT_FALSE(dos::fileReadable("e:\\pacman.zip"));
    EXPECT_TRUE(dos::criticalErrorTest());
    dos::criticalErrorClear();
    EXPECT_FALSE(dos::criticalErrorTest());
}

TEST_F(DosPaths, CurrentDriveAndDirectory) {
    EXPECT_EQ(dos::currentDirectory(), "C:\\");
    EXPECT_EQ(dos::currentDrive(), 'C');
    ASSERT_EQ(dos::changeDirectory("c:\\MAME\\roms"), 0);
    // The directory is reported as the host spells it, not as it was typed.
    EXPECT_EQ(dos::currentDirectory(), "C:\\mame\\roms");
    ASSERT_EQ(dos::changeDirectory(".."), 0);
    EXPECT_EQ(dos::currentDirectory(), "C:\\mame");

    // A bare drive letter makes that drive current and returns to the directory it last had.
    ASSERT_EQ(dos::changeDirectory("d:"), 0);
    EXPECT_EQ(dos::currentDirectory(), "D:\\");
    EXPECT_EQ(dos::currentDrive(), 'D');
    ASSERT_EQ(dos::changeDirectory("data"), 0);
    EXPECT_EQ(dos::currentDirectory(), "D:\\data");

    // each drive keeps its own directory
    ASSERT_EQ(dos::changeDirectory("c:"), 0);
    EXPECT_EQ(dos::currentDirectory(), "C:\\mame");
    std::string host;
    // Without a slash after the colon the path starts from the current directory of D, which is
    // data, although C is the current drive.
    ASSERT_EQ(dos::hostPath("d:x.dat", host), dos::PathOk);
    EXPECT_EQ(host, path("ddrive/data/x.dat"));
    ASSERT_EQ(dos::changeDirectory("d:"), 0);
    EXPECT_EQ(dos::currentDirectory(), "D:\\data");

    // a place outside every drive is reported as a host path
    ASSERT_EQ(dos::changeDirectory("\\usr\\bin"), 0);
    EXPECT_EQ(dos::currentDirectory(), "\\usr\\bin");
    ASSERT_EQ(dos::changeDirectory("c:\\"), 0);
    EXPECT_EQ(dos::currentDirectory(), "C:\\");

    EXPECT_EQ(dos::changeDirectory("c:\\missing"), -1);
    EXPECT_FALSE(dos::criticalErrorTest());
    EXPECT_EQ(dos::changeDirectory("f:"), -1);
    EXPECT_TRUE(dos::criticalErrorTest());
    // Neither failed change has moved the current directory.
    EXPECT_EQ(dos::currentDirectory(), "C:\\");
}

TEST_F(DosPaths, DriveTableFromItsSpec) {
    // Letters may be in either case, and relative directories are taken from root. An entry with
    // no directory or no "=" maps nothing and does not stop the rest from being read.
    dos::initDrives("a=floppy;C=cab;x=;junk;Q", root);
    EXPECT_EQ(dos::driveDirectory('A'), path("floppy"));
    EXPECT_EQ(dos::driveDirectory('c'), path("cab"));
    EXPECT_EQ(dos::driveDirectory('X'), "");
    EXPECT_EQ(dos::driveDirectory('Q'), "");
    dos::initDrives(nullptr, root);
    EXPECT_EQ(dos::driveDirectory('C'), root);
    // the table as handed to the programs of a cycle reads back the same
    dos::initDrives("a=floppy;D=/srv", root);
    std::string table = dos::driveTableText();
    // The text lists the drives by letter, with relative directories made absolute and the implied
    // C written out.
    EXPECT_EQ(table, "A=" + path("floppy") + ";C=" + root + ";D=/srv");
    // A different root is passed on purpose: the C entry in the text must win over it, so that a
    // program reading the table gets the same drives.
    dos::initDrives(table.c_str(), "/elsewhere");
    EXPECT_EQ(dos::driveDirectory('C'), root);
    EXPECT_EQ(dos::driveTableText(), table);
}

} // namespace
