/*
 * Exercises the file calls of the dos:: layer against real files in a temporary directory. Tests
 * commonly prepare a file with writeFile, open it by a DOS name, and check both what the layer
 * returns and what readFile then finds on the host. Line reading gets the closest look:
 * fileGetLine must give the same lines as a byte loop and leave the stream where that loop would,
 * whatever read, seek or write comes next. Streams are closed before the host file is compared, so
 * buffered output has reached it.
 */
#include "platform/dos/dos.h"
#include "tests/support/tempdir.h"

#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

using DosFiles = tlvtest::TempDirTest;

// Lines as a byte-by-byte reading makes them: up to the line feed, one CR
// before it dropped.
std::vector<std::string> linesByBytes(dos::File* f) {
    // An empty file gives no lines, and a final line feed does not start another one: "one\n" and
    // "one" both give just "one".
    std::vector<std::string> lines;
    int c = dos::fileGetc(f);
    while (c != EOF) {
        std::string line;
        while (c != EOF && c != '\n') {
            line += static_cast<char>(c);
            c = dos::fileGetc(f);
        }
        // This also applies to a last line that ends at EOF without a line feed, so "last\r" comes
        // out as "last".
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
        c = dos::fileGetc(f);
    }
    return lines;
}

std::string manyLines(int n) {
    std::string text;
    for (int i = 0; i < n; ++i)
        text += "line " + std::to_string(i) + (i % 3 ? "\r\n" : "\n");
    return text;
}

TEST_F(DosFiles, LinesReadInBlocksAreTheLinesReadByBytes) {
    // The literals are split after \x1a because a hex escape takes all hex digits that follow:
    // "\x1aafter" would be read as \x1aaf and "ter". The long runs of one letter make single lines
    // that must be put together from many reads if the blocks are smaller.
    const std::string inputs[] = {
        "",
        "one",
        "one\n",
        "one\r\ntwo\r\n",
        "a\nb\rc\r\nd\x1a"
        "after\n",
        "\x1a"
        "x\n",
        "cr\r\r\nlone\rcr\n\n\nlast\r",
        "cr before z\r\x1a"
        "z\n",
        "tail\r\n\x1a",
        std::string(5000, 'w') + "\r\n" + std::string(3, 'v'),
        std::string(70000, 'l') + "\r\nshort\r\n" + std::string(140000, 'm'),
        manyLines(20000) + "\x1a" + "gone\n",
    };
    for (const std::string& in : inputs) {
        writeFile("l.txt", in);
        for (const char* mode : {"r", "rb"}) {
            dos::File* f = dos::fileOpen("l.txt", mode);
            std::vector<std::string> expected = linesByBytes(f);
            dos::fileClose(f);
            // Opened afresh in the same mode, so both readings start at byte 0 under the same
            // translation rules.
            f = dos::fileOpen("l.txt", mode);
            std::vector<std::string> lines;
            std::string line;
            while (dos::fileGetLine(f, line))
                lines.push_back(line);
            // the stream stands where the bytes would leave it
            EXPECT_EQ(dos::fileGetc(f), EOF);
            // In text mode the stream stops just past the first Ctrl-Z: for "\x1ax\n" that is 1,
            // while binary mode goes on to 3. For mode "r", mode[1] is the terminating null, so
            // the index stays within the string.
            EXPECT_EQ(dos::fileTell(f), in.find('\x1a') != std::string::npos && mode[1] != 'b'
                                            ? static_cast<long>(in.find('\x1a') + 1)
                                            : static_cast<long>(in.size()));
            dos::fileClose(f);
            EXPECT_EQ(lines, expected) << mode << " " << in.substr(0, 40);
        }
    }
}

// Other reads, seeks and writes after fileGetLine start where its last line
// ended, not where its block reading stopped.
TEST_F(DosFiles, OtherOperationsGoOnWhereTheLastLineEnded) {
    std::string text = manyLines(20000) + "end\n";
    writeFile("m.txt", text);
    dos::File* f = dos::fileOpen("m.txt", "r+b");
    ASSERT_NE(f, nullptr);
    std::string line;
    ASSERT_TRUE(dos::fileGetLine(f, line));
    EXPECT_EQ(line, "line 0");
    EXPECT_EQ(dos::fileTell(f), 7);
    EXPECT_EQ(dos::fileGetc(f), 'l');
    char buf[5] = {};
    // Takes bytes 8 to 11 and leaves "1\r\n" for the next line read. The fifth byte of buf stays
    // zero and ends the string for the comparison.
    EXPECT_EQ(dos::fileRead(buf, 1, 4, f), 4u);
    EXPECT_STREQ(buf, "ine ");
    ASSERT_TRUE(dos::fileGetLine(f, line));
    EXPECT_EQ(line, "1"); // a CR before the line feed goes in binary mode too
    ASSERT_EQ(dos::fileSeek(f, 0, SEEK_SET), 0);
    ASSERT_TRUE(dos::fileGetLine(f, line));
    EXPECT_EQ(line, "line 0");
    dos::fileWrite("X", 1, 1, f); // in place of the first byte of line 1
    // The write at offset 7 moved the stream to 8; one step back makes the next line start at the
    // X.
    ASSERT_EQ(dos::fileSeek(f, -1, SEEK_CUR), 0);
    ASSERT_TRUE(dos::fileGetLine(f, line));
    EXPECT_EQ(line, "Xine 1");
    long lines = 2;
    while (dos::fileGetLine(f, line))
        if (++lines == 20001) {
            EXPECT_EQ(line, "end");
            // the line feed ends the line; nothing has looked beyond it
            EXPECT_FALSE(dos::fileEof(f));
            EXPECT_EQ(dos::fileTell(f), static_cast<long>(text.size()));
        }
    EXPECT_EQ(lines, 20001);
    // Only the read that failed after "end" has met the end of the file.
    EXPECT_TRUE(dos::fileEof(f));
    dos::fileClose(f);
    text[7] = 'X';
    // Comparing the whole file shows that the one byte changed and that reading ahead did not
    // shift the write.
    EXPECT_EQ(readFile("m.txt"), text);
}

TEST_F(DosFiles, TextModeWritesCrLfAndReadsBothLineEnds) {
    dos::File* f = dos::fileOpen("c:\\t.txt", "w");
    ASSERT_NE(f, nullptr);
    dos::filePuts("one\ntwo\n", f);
    dos::filePrintf(f, "%s=%d\n", "three", 3);
    dos::fileClose(f);
    EXPECT_EQ(readFile("t.txt"), "one\r\ntwo\r\nthree=3\r\n");

    f = dos::fileOpen("c:\\T.TXT", "r");
    ASSERT_NE(f, nullptr);
    char line[64];
    // fileGets keeps the line feed and loses only the CR, whereas fileGetLine below returns the
    // text without either.
    ASSERT_NE(dos::fileGets(line, sizeof line, f), nullptr);
    EXPECT_STREQ(line, "one\n");
    std::string rest;
    ASSERT_TRUE(dos::fileGetLine(f, rest));
    EXPECT_EQ(rest, "two");
    ASSERT_TRUE(dos::fileGetLine(f, rest));
    EXPECT_EQ(rest, "three=3");
    EXPECT_FALSE(dos::fileGetLine(f, rest));
    dos::fileClose(f);

    // LF alone, a lone CR kept, and Ctrl-Z ends the text
    writeFile("u.txt", "a\nb\rc\r\nd\x1a"
                       "after\n");
    f = dos::fileOpen("u.txt", "rt");
    char buf[64];
    // More is asked for than the text holds, so the read runs into the Ctrl-Z; that is why fileEof
    // is true afterwards.
    size_t n = dos::fileRead(buf, 1, sizeof buf, f);
    EXPECT_EQ(std::string(buf, n), "a\nb\rc\nd");
    EXPECT_TRUE(dos::fileEof(f));
    dos::fileClose(f);

    // binary mode changes nothing
    f = dos::fileOpen("u.txt", "rb");
    n = dos::fileRead(buf, 1, sizeof buf, f);
    EXPECT_EQ(std::string(buf, n), "a\nb\rc\r\nd\x1a"
                                   "after\n");
    dos::fileClose(f);
    f = dos::fileOpen("b.bin", "wb");
    dos::fileWrite("x\ny", 1, 3, f);
    // Asked while the file is still open, so bytes just written must already count. Three bytes
    // also show that no CR was added.
    EXPECT_EQ(dos::fileLength(f), 3);
    dos::fileClose(f);
    EXPECT_EQ(readFile("b.bin"), "x\ny");
}

TEST_F(DosFiles, AppendSeekAndTell) {
    writeFile("a.txt", "12345");
    // The upper-case name must find the existing a.txt; a second file called A.TXT would leave
    // "12345" unchanged.
    dos::File* f = dos::fileOpen("A.TXT", "ab");
    dos::filePuts("67", f);
    dos::fileClose(f);
    f = dos::fileOpen("a.txt", "r+b");
    ASSERT_EQ(dos::fileSeek(f, 2, SEEK_SET), 0);
    EXPECT_EQ(dos::fileGetc(f), '3');
    EXPECT_EQ(dos::fileTell(f), 3);
    dos::fileClose(f);
    EXPECT_EQ(readFile("a.txt"), "1234567");
}

TEST_F(DosFiles, DeleteRenameReplaceAndDirectories) {
    writeFile("old.cfg", "old");
    writeFile("new.cfg", "new");
    // DOS rename never replaces
    EXPECT_EQ(dos::fileRename("new.cfg", "OLD.CFG"), -1);
    EXPECT_EQ(readFile("old.cfg"), "old");
    EXPECT_EQ(dos::fileReplace("new.cfg", "OLD.CFG"), 0);
    EXPECT_EQ(readFile("old.cfg"), "new");
    EXPECT_FALSE(exists("new.cfg"));
    EXPECT_EQ(dos::fileRename("old.cfg", "renamed.cfg"), 0);
    EXPECT_TRUE(exists("renamed.cfg"));
    EXPECT_EQ(dos::fileDelete("c:\\RENAMED.CFG"), 0);
    EXPECT_FALSE(dos::fileExists("renamed.cfg"));
    EXPECT_EQ(dos::fileDelete("renamed.cfg"), -1);

    EXPECT_EQ(dos::makeDirectory("c:\\Snap"), 0);
    EXPECT_TRUE(dos::directoryExists("c:\\SNAP"));
    EXPECT_EQ(dos::makeDirectory("c:\\snap"), -1);
    // A host open for reading succeeds on a directory, so this too has to be refused explicitly.
    EXPECT_EQ(dos::fileOpen("c:\\snap", "rb"), nullptr);
    EXPECT_EQ(dos::removeDirectory("c:\\snap"), 0);
    EXPECT_FALSE(dos::directoryExists("snap"));
}

TEST_F(DosFiles, DatesTimesAndFreeSpace) {
    writeFile("d.txt", "d");
    uint16_t date = 0, time = 0;
    ASSERT_EQ(dos::fileDateTime("D.TXT", date, time), 0);
    std::time_t now = std::time(nullptr);
    struct tm tm;
    localtime_r(&now, &tm);
    // A DOS date packs the years since 1980 in the top seven bits, the month in the next four and
    // the day in the low five. tm_year counts from 1900 and tm_mon from 0, hence the corrections:
    // 2024 is 124 in tm_year and 44 here.
    EXPECT_EQ(date >> 9, tm.tm_year + 1900 - 1980);
    EXPECT_EQ((date >> 5) & 15, tm.tm_mon + 1);
    EXPECT_EQ(dos::fileDateTime("missing.txt", date, time), -1);

    dos::DiskSpace space;
    ASSERT_EQ(dos::diskFree('C', space), 0);
    EXPECT_GT(space.totalClusters, 0u);
    EXPECT_GT(space.sectorsPerCluster, 0u);
    EXPECT_EQ(space.bytesPerSector, 512u);
    EXPECT_EQ(dos::diskFree('Q', space), -1);
    EXPECT_TRUE(dos::criticalErrorTest());
}

// The programs we start must not get our files, least of all the lists being
// written while MAME prints its listing.
TEST_F(DosFiles, OpenFilesAreNotInheritedByPrograms) {
    // "w" comes first because it creates the file that "r" and "r+b" need.
    for (const char* mode : {"w", "r", "r+b", "a"}) {
        dos::File* f = dos::fileOpen("c:\\held.lst", mode);
        ASSERT_NE(f, nullptr) << mode;
        int found = 0;
        // On Linux this directory holds one symbolic link for each open descriptor of the process,
        // named by its number and pointing to the file.
        for (const auto& e : std::filesystem::directory_iterator("/proc/self/fd")) {
            std::error_code ec;
            auto target = std::filesystem::read_symlink(e.path(), ec);
            if (ec || target.filename() != "held.lst") continue;
            int fd = std::stoi(e.path().filename().string());
            EXPECT_TRUE(fcntl(fd, F_GETFD) & FD_CLOEXEC) << mode;
            ++found;
        }
        // With none found the flag check above would have passed without testing anything; a
        // second one would be a stray duplicate.
        EXPECT_EQ(found, 1) << mode;
        dos::fileClose(f);
    }
}

// A FIFO cannot give back what a line read took beyond the line: what comes
// after the line must still be there for the next read.
TEST_F(DosFiles, LinesFromAFifoLeaveTheRestUnread) {
    ASSERT_EQ(mkfifo(path("pipe").c_str(), 0600), 0);
    // Opening for both reading and writing does not wait for another end on Linux, and it lets the
    // fileOpen below find a writer already there.
    int writer = open(path("pipe").c_str(), O_RDWR);
    ASSERT_GE(writer, 0);
    ASSERT_EQ(write(writer, "one\r\ntwo\nthree", 14), 14);
    dos::File* f = dos::fileOpen("c:\\pipe", "r");
    // It must follow fileOpen: a FIFO loses its contents once no end is open. With the last writer
    // gone, the final read asks for 8 bytes and ends with 5 instead of waiting.
    close(writer); // what was written stays for the reader
    ASSERT_NE(f, nullptr);
    std::string line;
    ASSERT_TRUE(dos::fileGetLine(f, line));
    EXPECT_EQ(line, "one");
    EXPECT_EQ(dos::fileGetc(f), 't');
    ASSERT_TRUE(dos::fileGetLine(f, line));
    EXPECT_EQ(line, "wo");
    char rest[8] = {};
    EXPECT_EQ(dos::fileRead(rest, 1, sizeof rest, f), 5u);
    EXPECT_STREQ(rest, "three");
    dos::fileClose(f);
}

} // namespace
