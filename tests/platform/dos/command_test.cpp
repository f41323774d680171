/*
 * Runs DOS command lines through the dos layer and checks the words, exit statuses and files that
 * come of them. The fixture's temporary directory serves as drive C:, so a file written as mame/x
 * is c:\mame\x in a command. The program run is a copy of the argument echo, which prints each
 * argument in brackets, then their count, and ends with the status in TLV_EXIT. Many commands
 * redirect to c:\x.tmp, which the test then reads back by its host path. Tests that cut a write
 * short fork first, so that the size limit and signal setting stay in the child.
 */
#include "platform/dos/dos.h"
#include "tests/support/tempdir.h"

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zip.h>

namespace {

namespace fs = std::filesystem;

// Puts the argument echo at mame/mame, without an extension, so each command naming mame.exe also
// exercises the step from the DOS name to the host's.
class DosCommand : public tlvtest::TempDirTest {
  protected:
    void SetUp() override {
        TempDirTest::SetUp();
        echo = tlvtest::argEcho();
        // An ASSERT that fails in SetUp makes googletest skip the test body, so no test runs
        // without its program.
        ASSERT_FALSE(echo.empty()) << "TLV_BIN_DIR is not set";
        makeDir("mame");
        fs::copy_file(echo, path("mame/mame"));
        // A TLV_EXIT inherited from the caller's environment would change the status of commands
        // expected to return 0.
        unsetenv("TLV_EXIT");
    }

    // An mtime of 0 means that no time is set on the entry and libzip's own choice stands.
    struct Entry {
        std::string name, data;
        time_t mtime = 0;
    };
    // The sources point into the entries' strings without copying them, and libzip reads them at
    // zip_close, so the entries must live until then. A failed ASSERT here returns from this
    // helper, not from the test that called it.
    void makeZip(const std::string& rel, const std::vector<Entry>& entries) {
        int err = 0;
        zip_t* za = zip_open(path(rel).c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
        ASSERT_NE(za, nullptr);
        for (const Entry& e : entries) {
            zip_source_t* src = zip_source_buffer(za, e.data.data(), e.data.size(), 0);
            zip_int64_t i = zip_file_add(za, e.name.c_str(), src, ZIP_FL_ENC_UTF_8);
            ASSERT_GE(i, 0) << e.name;
            if (e.mtime) zip_file_set_mtime(za, i, e.mtime, 0);
        }
        ASSERT_EQ(zip_close(za), 0);
    }
    void setMtime(const std::string& rel, time_t t) {
        // The file clock may count from another epoch than the system clock, so the time is
        // converted rather than cast.
        fs::last_write_time(path(rel), fs::file_time_type::clock::from_sys(
                                           std::chrono::system_clock::from_time_t(t)));
    }

    std::string echo;
};

TEST_F(DosCommand, WordsAndQuotes) {
    using W = std::vector<std::string>;
    // A redirection and its target are no words, with or without blanks around the sign. Inside
    // quotes a blank or > is plain text, and an empty pair of quotes still makes a word.
    struct Case {
        const char* line;
        W words;
    } cases[] = {
        {"mame pacman", {"mame", "pacman"}},
        {"  mame   -rompath  roms ", {"mame", "-rompath", "roms"}},
        {"run \"c:\\my games\\x.exe\" a", {"run", "c:\\my games\\x.exe", "a"}},
        {"a \"\" b", {"a", "", "b"}},
        {"mame pacman >c:\\x.tmp", {"mame", "pacman"}},
        {"mame pacman>>c:\\x.tmp", {"mame", "pacman"}},
        {"echo \"a>b\"", {"echo", "a>b"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(dos::splitWords(c.line), c.words) << c.line;
}

// Every word that would split, turn into a redirection or vanish is quoted;
// a double quote cannot be written, so such a word is refused (empty).
TEST_F(DosCommand, QuotingIsTheInverseOfSplitting) {
    struct Case {
        const char* word;
        const char* quoted;
    } cases[] = {
        {"pacman", "pacman"}, {"c:\\my roms", "\"c:\\my roms\""},
        {"a\tb", "\"a\tb\""}, {"a\rb", "\"a\rb\""},
        {"a\nb", "\"a\nb\""}, {"a>b", "\"a>b\""},
        {">>", "\">>\""},     {"", "\"\""},
        {"say\"hi", ""},      {"\"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(dos::quoteWord(c.word), c.quoted) << c.word;

    // random words of the characters that matter, without double quotes
    const char alphabet[] = "ab \t\r\n>\\:;&$`'|<.-";
    // A fixed seed gives the same 2000 lines on every run, so a failing round can be repeated.
    uint32_t seed = 12345;
    // The low bits of such a generator are poor: with an odd factor and an odd addend the lowest
    // one just alternates. Shifting by 8 drops them before the remainders are taken.
    auto next = [&seed] { return (seed = seed * 1664525u + 1013904223u) >> 8; };
    for (int round = 0; round < 2000; ++round) {
        std::vector<std::string> words(1 + next() % 5);
        std::string line;
        for (std::string& w : words) {
            // Lengths run from 0 to 5, so empty words come up too; they survive the round trip
            // only because they are written as two quotes.
            size_t n = next() % 6;
            // One less than the array's size leaves out the terminating zero, which would cut the
            // line short.
            for (size_t i = 0; i < n; ++i)
                w += alphabet[next() % (sizeof alphabet - 1)];
            // The line is empty just before the first word, since even an empty word adds its two
            // quotes.
            line += (line.empty() ? "" : " ") + dos::quoteWord(w);
        }
        EXPECT_EQ(dos::splitWords(line.c_str()), words) << line;
    }
}

TEST_F(DosCommand, RedirectsBothStreams) {
    ASSERT_EQ(dos::runCommand("c:\\mame\\mame.exe one two >c:\\x.tmp"), 0);
    std::string out = readFile("x.tmp");
    EXPECT_NE(out.find("[one]\n[two]\n"), std::string::npos) << out;
    EXPECT_NE(out.find("argecho: 2 argument(s)"), std::string::npos) << out;

    // The target now has a blank before it and other letter case; it must still reach the x.tmp
    // already there, and [one] shows that the text was added to it.
    ASSERT_EQ(dos::runCommand("c:\\mame\\mame.exe three >> c:\\X.TMP"), 0);
    out = readFile("x.tmp");
    EXPECT_NE(out.find("[one]"), std::string::npos) << out;
    EXPECT_NE(out.find("[three]"), std::string::npos) << out;

    // A single > empties the file first, so the earlier runs' words must be gone.
    ASSERT_EQ(dos::runCommand("c:\\mame\\mame.exe four > c:\\x.tmp"), 0);
    out = readFile("x.tmp");
    EXPECT_EQ(out.find("[one]"), std::string::npos) << out;
    EXPECT_NE(out.find("[four]"), std::string::npos) << out;
}

// Everything a command prints, read as a stream; null when nothing started.
// Read with fileRead, or with fileReadSome as it comes.
std::string streamed(const char* line, int& status, bool& opened, bool some) {
    dos::CommandProcess proc;
    dos::File* out = dos::openCommandOutput(line, proc);
    opened = out != nullptr;
    std::string text;
    char buf[4096];
    long n;
    // A null stream skips the loop; otherwise it ends at 0 or at a negative result. The cast gives
    // both readers the same signed type.
    while (out && (n = some ? dos::fileReadSome(buf, sizeof buf, out)
                            : static_cast<long>(dos::fileRead(buf, 1, sizeof buf, out))) > 0)
        text.append(buf, n);
    // Called for a null stream as well: a program that did not start gives its status of -1 here.
    status = dos::closeCommandOutput(out, proc);
    return text;
}

// A process the program leaves behind with the stream open (a helper started
// in the background by a wrapper script) does not keep the reader waiting:
// the program's own end is the stream's end.
TEST_F(DosCommand, StreamEndsWithTheProgramNotItsHelpers) {
    // The sleep inherits the output stream and would hold it open for ten minutes. The script
    // writes the helper's process id to a file so that the test can end it.
    writeFile("mame/wrapped", "#!/bin/sh\nsleep 600 &\necho $! >\"$TLV_HELPER\"\necho '<mame/>'\n");
    chmod(path("mame/wrapped").c_str(), 0755);
    setenv("TLV_HELPER", path("helper.pid").c_str(), 1);
    int status = 99;
    bool opened = false;
    EXPECT_EQ(streamed("c:\\mame\\wrapped", status, opened, true), "<mame/>\n");
    EXPECT_EQ(status, 0);
    unsetenv("TLV_HELPER");
    int helper = std::atoi(readFile("helper.pid").c_str());
    // atoi gives 0 when no id was written, and kill with 0 would signal the test's whole process
    // group.
    if (helper > 0) kill(helper, SIGKILL);
}

TEST_F(DosCommand, OutputReadAsAStream) {
    writeFile("mame/run.bat", "@echo off\r\nc:\\mame\\mame first\r\necho between\r\n");
    // The exit code goes into TLV_EXIT before the run. The status and opened fields tell a program
    // that ran and printed nothing from one that did not start: 0 and true against -1 and false.
    struct Case {
        const char* line;
        const char* exitCode;
        std::string output;
        int status;
        bool opened;
    } cases[] = {
        {"c:\\mame\\mame.exe one two", "0", "[one]\n[two]\nargecho: 2 argument(s)\n", 0, true},
        {"c:\\mame\\mame.exe", "3", "argecho: 0 argument(s)\n", 3, true},
        {"c:\\mame\\run.bat", "0", "[first]\nargecho: 1 argument(s)\nbetween\n", 0, true},
        // a redirect in the line wins: the stream is empty
        {"c:\\mame\\mame.exe kept >c:\\x.tmp", "0", "", 0, true},
        {"c:\\mame\\missing.exe", "0", "", -1, false},
    };
    for (bool some : {false, true})
        for (const Case& c : cases) {
            setenv("TLV_EXIT", c.exitCode, 1);
            // No case expects 99, so a status that was not filled in shows up.
            int status = 99;
            bool opened = false;
            EXPECT_EQ(streamed(c.line, status, opened, some), c.output) << c.line;
            EXPECT_EQ(status, c.status) << c.line;
            EXPECT_EQ(opened, c.opened) << c.line;
        }
    unsetenv("TLV_EXIT");
    // The redirected case ran twice, once for each reader, but > emptied the file the second time,
    // so one run's output is left.
    EXPECT_EQ(readFile("x.tmp"), "[kept]\nargecho: 1 argument(s)\n");

    // a reader that stops early ends the program instead of waiting for it
    writeFile("mame/loud", "#!/bin/sh\nwhile :; do echo 0123456789abcdef; done\n");
    chmod(path("mame/loud").c_str(), 0755);
    dos::CommandProcess proc;
    dos::File* out = dos::openCommandOutput("c:\\mame\\loud", proc);
    ASSERT_NE(out, nullptr);
    char head[17] = {};
    // Sixteen bytes are one line without its newline; the zeroed seventeenth byte ends the string
    // for the comparison.
    EXPECT_EQ(dos::fileRead(head, 1, 16, out), 16u);
    EXPECT_STREQ(head, "0123456789abcdef");
    // The script loops for ever, so a close that waited for it would hang. A program that was cut
    // off does not report success.
    EXPECT_NE(dos::closeCommandOutput(out, proc), 0);

    // pieces that come slowly all arrive, and so does the end after them
    writeFile("mame/slow", "#!/bin/sh\nfor i in 1 2 3; do echo $i; sleep 0.05; done\n");
    chmod(path("mame/slow").c_str(), 0755);
    int status = 99;
    bool opened = false;
    // The pauses split the output into pieces; a reader that took a gap for the end would stop
    // after the first.
    EXPECT_EQ(streamed("c:\\mame\\slow", status, opened, true), "1\n2\n3\n");
    EXPECT_EQ(status, 0);
}

TEST_F(DosCommand, ShellCharactersStartNothingButTheProgram) {
    // Blanks and double quotes alone divide this line. The semicolon, &&, $( and backquotes arrive
    // as parts of the eight arguments, as no shell reads them.
    ASSERT_EQ(dos::runCommand("c:\\mame\\mame a;touch pwned1 && $(touch pwned2) `touch pwned3` "
                              "\"x;y|z\" >out.txt"),
              0);
    EXPECT_EQ(readFile("out.txt"), "[a;touch]\n[pwned1]\n[&&]\n[$(touch]\n[pwned2)]\n[`touch]\n"
                                   "[pwned3`]\n[x;y|z]\nargecho: 8 argument(s)\n");
    for (const char* f : {"pwned1", "pwned2", "pwned3"})
        EXPECT_FALSE(exists(f)) << f;
}

TEST_F(DosCommand, ProgramNameWithExeRunsTheNameWithout) {
    // The disk holds mame/mame and no mame.exe, so these lookups succeed only by dropping the
    // extension, and the second by ignoring letter case as well.
    EXPECT_TRUE(dos::fileExists("c:\\mame\\mame.exe"));
    EXPECT_TRUE(dos::fileReadable("c:\\MAME\\MAME.EXE"));
    uint16_t date = 0, time = 0;
    EXPECT_EQ(dos::fileDateTime("c:\\mame\\mame.exe", date, time), 0);
    // The date started at 0, so any other value shows that it was filled in from the file without
    // the extension.
    EXPECT_NE(date, 0);
    std::string program;
    ASSERT_EQ(dos::resolveProgram("c:\\mame\\mame.exe", program), 0);
    EXPECT_EQ(program, path("mame/mame"));

    ASSERT_EQ(dos::changeDirectory("c:\\mame"), 0);
    ASSERT_EQ(dos::runCommand("MAME.EXE pong >c:\\x.tmp"), 0);
    EXPECT_NE(readFile("x.tmp").find("[pong]"), std::string::npos);

    EXPECT_NE(dos::runCommand("missing.exe pong"), 0);
    // The program's own exit status comes back unchanged as the result of runCommand.
    setenv("TLV_EXIT", "3", 1);
    EXPECT_EQ(dos::runCommand("mame.exe"), 3);
    unsetenv("TLV_EXIT");
}

TEST_F(DosCommand, WordsNamingFilesBecomeHostPaths) {
    writeFile("mame/roms/Pacman.zip", "p");
    // Each part of a list divided by semicolons is converted by itself: roms, which is not in c:\,
    // stays as typed, while c:\MAME\ROMS becomes the host path in the letter case on disk. MAME
    // matches the folder in the current directory and takes its case; pacman matches nothing and
    // stays.
    ASSERT_EQ(dos::runCommand("c:\\mame\\mame.exe \"two words\" -rompath c:\\mame\\roms\\ "
                              "roms;c:\\MAME\\ROMS MAME pacman >x.tmp"),
              0);
    std::string out = readFile("x.tmp");
    EXPECT_EQ(out, "[two words]\n[-rompath]\n[" + path("mame/roms/") + "]\n[roms;" +
                       path("mame/roms") + "]\n[mame]\n[pacman]\nargecho: 6 argument(s)\n");
}

TEST_F(DosCommand, BatchFileRunsLineByLine) {
    writeFile("mame/run.bat", "@echo off\r\nrem nothing here\r\n\r\nmame first\r\n"
                              "echo between\r\n@mame second\r\n");
    ASSERT_EQ(dos::changeDirectory("c:\\mame"), 0);
    ASSERT_EQ(dos::runCommand("RUN.BAT >c:\\x.tmp"), 0);
    std::string out = readFile("x.tmp");
    // Rising offsets show that the lines ran in their order, and that the one redirection on the
    // command line covers the programs and echoes of the whole batch file.
    size_t first = out.find("[first]"), between = out.find("between\n"),
           second = out.find("[second]");
    EXPECT_NE(first, std::string::npos) << out;
    EXPECT_LT(first, between) << out;
    EXPECT_LT(between, second) << out;
    EXPECT_EQ(out.find("nothing here"), std::string::npos);
}

TEST_F(DosCommand, BatchFilesChainAndCallAsOnDos) {
    // a batch file named in a batch file goes on there; "call" comes back
    writeFile("mame/first.bat", "@echo off\r\necho one\r\nsecond.bat\r\necho never\r\n");
    writeFile("mame/second.bat", "@echo off\r\necho two\r\n");
    writeFile("mame/caller.bat", "@echo off\r\ncall second.bat\r\necho back\r\n");
    ASSERT_EQ(dos::changeDirectory("c:\\mame"), 0);
    ASSERT_EQ(dos::runCommand("first.bat >c:\\x.tmp"), 0);
    EXPECT_EQ(readFile("x.tmp"), "one\ntwo\n");
    ASSERT_EQ(dos::runCommand("caller.bat >c:\\x.tmp"), 0);
    EXPECT_EQ(readFile("x.tmp"), "two\nback\n");
    // a chained file with a redirection of its own writes its lines there
    writeFile("mame/third.bat", "@echo off\r\nsecond.bat >c:\\y.tmp\r\n");
    ASSERT_EQ(dos::runCommand("third.bat >c:\\x.tmp"), 0);
    EXPECT_EQ(readFile("y.tmp"), "two\n");
    // The outer redirection still emptied x.tmp, which held the lines of caller.bat until then.
    EXPECT_EQ(readFile("x.tmp"), "");
}

TEST_F(DosCommand, BatchFilesThatOnlyNameBatchFilesEnd) {
    ASSERT_EQ(dos::changeDirectory("c:\\mame"), 0);
    // Three ways to go round without running a program: a file naming itself, two naming each
    // other, and a file calling itself. Each must give -1 instead of hanging.
    struct Case {
        const char* name;
        const char* text;
    } cases[] = {
        {"loop.bat", "@echo off\r\nloop.bat\r\n"},
        {"ping.bat", "@echo off\r\npong.bat\r\n"},
        {"deep.bat", "@echo off\r\ncall deep.bat\r\n"},
    };
    writeFile("mame/pong.bat", "ping.bat\r\n");
    for (const Case& c : cases) {
        writeFile(std::string("mame/") + c.name, c.text);
        EXPECT_EQ(dos::runCommand((std::string(c.name) + " >c:\\x.tmp").c_str()), -1) << c.name;
    }
    // a program between keeps a self-naming batch file going, as on DOS,
    // until its run is ended; a call nests only so deep
    writeFile("mame/count.bat", "@echo off\r\nmame tick >>c:\\ticks.tmp\r\ncall count.bat\r\n");
    EXPECT_EQ(dos::runCommand("count.bat"), -1);
    std::string ticks = readFile("ticks.tmp");
    size_t n = 0;
    for (size_t i = ticks.find("[tick]"); i != std::string::npos; i = ticks.find("[tick]", i + 1))
        ++n;
    // Each level writes its tick before it calls the next, so 16 ticks mean that 16 nested runs
    // got that far and the call for a seventeenth was refused.
    EXPECT_EQ(n, 16u);
}

TEST_F(DosCommand, ABadRedirectionInABatchFileFails) {
    writeFile("mame/bad.bat", "@echo off\r\nmame one >q:\\x.tmp\r\n");
    ASSERT_EQ(dos::changeDirectory("c:\\mame"), 0);
    // The same program with one argument returns 0 in other tests, so the -1 comes from the
    // redirection.
    EXPECT_EQ(dos::runCommand("bad.bat"), -1);
}

TEST_F(DosCommand, CopyOverwritesOnlyWithSlashY) {
    writeFile("a.zip", "new");
    writeFile("roms/a.zip", "old");
    // The destination is a folder, so the copy takes the source's name there and meets the old
    // file.
    EXPECT_NE(dos::runCommand("copy c:\\a.zip c:\\roms\\ >c:\\x.tmp"), 0);
    EXPECT_EQ(readFile("roms/a.zip"), "old");
    EXPECT_EQ(dos::runCommand("copy c:\\a.zip c:\\roms\\ /Y >c:\\x.tmp"), 0);
    EXPECT_EQ(readFile("roms/a.zip"), "new");
    // No /Y is needed as B.ZIP does not exist yet; names without a path are taken from the current
    // directory.
    EXPECT_EQ(dos::runCommand("COPY A.ZIP B.ZIP"), 0);
    EXPECT_EQ(readFile("B.ZIP"), "new");
    EXPECT_NE(dos::runCommand("copy missing.zip c:\\roms"), 0);
}

// A copy or an unpacked member is written whole or not at all: a full disk
// (a file size limit, SIGXFSZ ignored: the write fails) keeps the old file
// and says why; a kill part way (SIGXFSZ at its default ends the program)
// leaves the old file or none under the final name, never a cut one.
TEST_F(DosCommand, ACopyIsWrittenWholeOrNotAtAll) {
    enum Outcome { Succeeds, DiskFull, Killed };
    // One MiB against the child's limit of 256 KiB: a write fails after a quarter of the data,
    // when a partial file already exists.
    const std::string big(1 << 20, 'n');
    writeFile("stick/big.zip", big);
    makeZip("stick/upd.zip", {{"big.dat", big}});
    struct Case {
        const char* command; // run in c:\roms
        const char* dest;
    } commands[] = {{"copy c:\\stick\\big.zip c:\\roms\\ /Y >c:\\x.tmp", "roms/big.zip"},
                    {"pkunzip c:\\stick\\upd.zip /d >c:\\x.tmp", "roms/big.dat"}};
    for (const Case& c : commands) {
        for (bool present : {false, true}) {
            for (Outcome outcome : {Succeeds, DiskFull, Killed}) {
                std::string what = std::string(c.command) + (present ? ", present" : ", absent") +
                                   ", outcome " + std::to_string(outcome);
                // Each round starts from an empty folder, so neither a temporary file nor a result
                // of the round before can be counted.
                fs::remove_all(path("roms"));
                makeDir("roms");
                if (present) writeFile(c.dest, "old");
                // fork copies unwritten stdio buffers, and without the flush the child could print
                // the same text again.
                fflush(nullptr);
                pid_t child = fork();
                ASSERT_GE(child, 0);
                if (child == 0) {
                    if (outcome != Succeeds) {
                        // Set in both cases, because the child inherits whatever setting the test
                        // process was started with.
                        std::signal(SIGXFSZ, outcome == DiskFull ? SIG_IGN : SIG_DFL);
                        struct rlimit small = {256 << 10, 256 << 10};
                        setrlimit(RLIMIT_FSIZE, &small);
                    }
                    dos::changeDirectory("c:\\roms");
                    // _exit keeps the child from running on into the parent's test. The mask turns
                    // -1 into 127, which is still a failure.
                    _exit(dos::runCommand(c.command) & 0x7F);
                }
                int status = 0;
                ASSERT_EQ(waitpid(child, &status, 0), child);
                if (outcome == Killed) {
                    // The signal's number is checked too, so a crash for another reason does not
                    // pass as the wanted kill.
                    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ) << what;
                } else {
                    ASSERT_TRUE(WIFEXITED(status)) << what;
                    EXPECT_EQ(WEXITSTATUS(status) == 0, outcome == Succeeds) << what;
                }
                std::string now = exists(c.dest) ? readFile(c.dest) : "";
                // Compared inside EXPECT_TRUE so that a failure prints a byte count and not a
                // megabyte of text.
                if (outcome == Succeeds)
                    EXPECT_TRUE(now == big) << what << ": " << now.size() << " bytes";
                else if (present)
                    EXPECT_TRUE(now == "old") << what << ": " << now.size() << " bytes";
                else
                    EXPECT_FALSE(exists(c.dest)) << what;
                // With the signal ignored the write fails with EFBIG, whose message has to reach
                // the user. A failed copy can also remove its temporary file, which a killed one
                // cannot, so the folder is counted only here.
                if (outcome == DiskFull) {
                    EXPECT_NE(readFile("x.tmp").find("File too large"), std::string::npos)
                        << what << ": " << readFile("x.tmp");
                    int files = 0;
                    for (const auto& e : fs::directory_iterator(path("roms"))) {
                        (void)e;
                        ++files;
                    }
                    EXPECT_EQ(files, present ? 1 : 0) << what << ": nothing left beside it";
                }
            }
        }
    }
}

// A copy killed part way leaves its hidden temporary file; the next copy into
// that folder (the next run's first) removes such files that no running copy
// holds, and nothing else, whatever looks like one.
TEST_F(DosCommand, TheNextCopyRemovesWhatAKilledCopyLeft) {
    writeFile("stick/big.zip", std::string(1 << 20, 'n'));
    writeFile("stick/new.zip", "new");
    makeDir("roms");
    fflush(nullptr);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        std::signal(SIGXFSZ, SIG_DFL);
        struct rlimit small = {256 << 10, 256 << 10};
        setrlimit(RLIMIT_FSIZE, &small);
        // The limit of 256 KiB stops the copy with SIGXFSZ after its temporary file was made and
        // before the final name exists.
        _exit(dos::runCommand("copy c:\\stick\\big.zip c:\\roms\\ /Y >c:\\x.tmp") & 0x7F);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << status;
    std::vector<std::string> left;
    for (const auto& e : fs::directory_iterator(path("roms")))
        left.push_back(e.path().filename().string());
    ASSERT_EQ(left.size(), 1u);
    // rfind from position 0 tests the start of the name; the ending after it varies.
    EXPECT_EQ(left[0].rfind(".big.zip.tlvpart.", 0), 0u) << left[0];

    // A leftover of another file's copy, with a six-character ending, goes as well: cleaning is by
    // folder, not by the name being copied.
    writeFile("roms/.other.zip.tlvpart.Q1w2E3", "stale");
    // Each misses the pattern in one way: five characters at the end, no leading dot, no tlvpart,
    // a hyphen in the ending, or a plain name. The held one fits the pattern and is kept by its
    // lock alone.
    const char* kept[] = {".notes.tlvpart.abc12", "plain.tlvpart.abcdef", ".big.zip.abcdef",
                          ".a.tlvpart.abc-ef",    ".held.tlvpart.abcdef", "game.zip"};
    for (const char* name : kept)
        writeFile(std::string("roms/") + name, "keep");
    // This folder, the link and the fifo below have fitting names but are not regular files, so
    // they must stay. Opening the fifo for reading in the ordinary way would also block, as
    // nothing writes to it.
    makeDir("roms/.dir.tlvpart.abcdef");
    writeFile("outside.zip", "outside");
    fs::create_symlink(path("outside.zip"), path("roms/.link.tlvpart.abcdef"));
    ASSERT_EQ(mkfifo(path("roms/.fifo.tlvpart.abcdef").c_str(), 0600), 0);
    // a copy going on in another program holds its file
    int held = open(path("roms/.held.tlvpart.abcdef").c_str(), O_RDONLY);
    ASSERT_GE(held, 0);
    // An flock belongs to one opening of the file, so the copy's own opening is refused the lock
    // even within this process. The descriptor must stay open until the copy has run.
    ASSERT_EQ(flock(held, LOCK_EX), 0);

    EXPECT_EQ(dos::runCommand("copy c:\\stick\\new.zip c:\\roms\\ /Y >c:\\x.tmp"), 0);
    close(held);
    EXPECT_FALSE(fs::exists(path("roms/") + left[0]));
    EXPECT_FALSE(exists("roms/.other.zip.tlvpart.Q1w2E3"));
    EXPECT_EQ(readFile("roms/new.zip"), "new");
    for (const char* name : kept)
        EXPECT_EQ(readFile(std::string("roms/") + name), "keep") << name;
    EXPECT_TRUE(fs::is_directory(path("roms/.dir.tlvpart.abcdef")));
    EXPECT_TRUE(fs::is_symlink(path("roms/.link.tlvpart.abcdef")));
    // Following the link would have touched this file instead.
    EXPECT_EQ(readFile("outside.zip"), "outside");
    EXPECT_TRUE(fs::exists(fs::symlink_status(path("roms/.fifo.tlvpart.abcdef"))));
    EXPECT_FALSE(exists("roms/big.zip"));
}

// A copy has the name it is given: on Linux the emulator opens "pacman.zip"
// only, so a "PACMAN.ZIP" there is replaced, not kept beside it.
TEST_F(DosCommand, ACopyReplacesAFileOfAnotherLetterCase) {
    writeFile("PACMAN.ZIP", "new");
    writeFile("roms/PACMAN.ZIP", "old");
    EXPECT_EQ(dos::runCommand("copy c:\\PACMAN.ZIP c:\\roms\\pacman.zip /Y >c:\\x.tmp"), 0);
    EXPECT_EQ(readFile("roms/pacman.zip"), "new");
    EXPECT_FALSE(exists("roms/PACMAN.ZIP"));
    // without /Y the other file counts as present
    writeFile("roms/OTHER.ZIP", "old");
    EXPECT_NE(dos::runCommand("copy c:\\PACMAN.ZIP c:\\roms\\other.zip >c:\\x.tmp"), 0);
    EXPECT_EQ(readFile("roms/OTHER.ZIP"), "old");
}

TEST_F(DosCommand, PkunzipFoldersAndNewerFiles) {
    // Seconds since 1970, some 19 years apart. The files that the test writes carry the present
    // time, which is later than both.
    time_t old = 1000000000, recent = 1600000000;
    makeZip("upd.zip", {{"docs/readme.txt", "zip readme", recent},
                        {"mame.ini", "zip ini", old},
                        {"new.dat", "zip new", recent}});
    makeDir("flat");
    ASSERT_EQ(dos::changeDirectory("c:\\flat"), 0);
    // Without /d the folder part is dropped: docs/readme.txt lands as readme.txt.
    ASSERT_EQ(dos::runCommand("pkunzip c:\\upd.zip >c:\\x.tmp"), 0);
    EXPECT_EQ(readFile("flat/readme.txt"), "zip readme");
    EXPECT_FALSE(exists("flat/docs"));

    makeDir("tree");
    writeFile("tree/mame.ini", "user ini"); // newer than the archive's copy
    writeFile("tree/new.dat", "older file");
    // Set back to the earlier time so that the archive's new.dat counts as newer and replaces it,
    // while mame.ini keeps its present time and wins.
    setMtime("tree/new.dat", old);
    ASSERT_EQ(dos::changeDirectory("c:\\tree"), 0);
    // The archive is named without its extension and in capitals. With /n a file that is missing,
    // such as the readme, is still unpacked.
    ASSERT_EQ(dos::runCommand("pkunzip c:\\UPD /d /n >c:\\x.tmp"), 0);
    EXPECT_EQ(readFile("tree/docs/readme.txt"), "zip readme");
    EXPECT_EQ(readFile("tree/mame.ini"), "user ini");
    EXPECT_EQ(readFile("tree/new.dat"), "zip new");

    // without /n everything is extracted
    ASSERT_EQ(dos::runCommand("pkunzip c:\\upd.zip /d >c:\\x.tmp"), 0);
    // The archive's older copy replaces the user's file, and no /Y is needed for that.
    EXPECT_EQ(readFile("tree/mame.ini"), "zip ini");
}

TEST_F(DosCommand, PkunzipRefusesEntriesOutsideTheDestination) {
    // The second name enters a folder before it climbs out: from dest, sub/../../evil2.txt ends in
    // the root. The third is an absolute path. The good entry comes last, so it is reached only if
    // a refusal does not stop the run.
    makeZip("evil.zip", {{"../evil.txt", "bad"},
                         {"sub/../../evil2.txt", "bad"},
                         {"/tmp/evil3.txt", "bad"},
                         {"ok.txt", "good"}});
    makeDir("dest");
    ASSERT_EQ(dos::changeDirectory("c:\\dest"), 0);
    // Refused entries make the whole command fail although the rest is unpacked.
    EXPECT_NE(dos::runCommand("pkunzip c:\\evil.zip /d >c:\\x.tmp"), 0);
    EXPECT_EQ(readFile("dest/ok.txt"), "good");
    EXPECT_FALSE(exists("evil.txt"));
    EXPECT_FALSE(exists("evil2.txt"));
    // A refused entry is left out altogether, not put inside the destination with its dots
    // removed.
    EXPECT_FALSE(exists("dest/evil.txt"));
    EXPECT_FALSE(fs::exists("/tmp/evil3.txt"));
    EXPECT_NE(readFile("x.tmp").find("Refused: ../evil.txt"), std::string::npos);
}

} // namespace
