#include "common/command_block.h"
#include "common/resident.h"
#include "frontend/catalogue/catalogue.h"
#include "frontend/emulators/emulators.h"
#include "frontend/emulators/options.h"
#include "frontend/launch/launch.h"
#include "frontend/state/state.h"
#include "platform/dos/dos.h"
#include "platform/extension/extension.h"
#include "tests/support/mame.h"
#include "tests/support/tempdir.h"
#include "tests/support/unprivileged.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace {

std::string tlvbios() {
    return tlvtest::program("tlvbios");
}

// Doesn't wait for the program, so the caller owns the pid: it goes into servers for TearDown to
// end, or the test waits for it and takes it out again.
pid_t start(const std::vector<std::string>& args) {
    return tlvtest::startProgram(tlvbios(), args);
}

// Output of a tlvbios command, with its exit status.
// With seconds, a run that takes longer is ended (status 124).
std::string output(const std::string& args, int* status = nullptr, const std::string& input = "",
                   int seconds = 0) {
    // args goes in unquoted so that the shell splits it into words; 2>&1 folds the error messages
    // into the text returned.
    std::string cmd = "'" + tlvbios() + "' " + args + " 2>&1";
    if (seconds) cmd = "timeout " + std::to_string(seconds) + " " + cmd;
    // Added last, so that a time limit covers tlvbios and not printf. The input stands in single
    // quotes and must not hold one itself; the quotes keep $com$ from the shell, and %s passes
    // backslashes on as they are.
    if (!input.empty()) cmd = "printf '%s' '" + input + "' | " + cmd;
    FILE* p = popen(cmd.c_str(), "r");
    std::string out;
    char buf[4096];
    size_t n;
    // Read to the end before pclose: a program with more output than the pipe holds would
    // otherwise wait for a reader.
    while ((n = fread(buf, 1, sizeof buf, p)) > 0)
        out.append(buf, n);
    // With input the shell line is a pipeline, whose status is that of its last command, so this
    // is still the status of tlvbios and not of printf.
    int st = pclose(p);
    if (status) *status = WEXITSTATUS(st);
    return out;
}

class TlvbiosTest : public tlvtest::TempDirTest {
  protected:
    void SetUp() override {
        TempDirTest::SetUp();
        ASSERT_FALSE(tlvbios().empty()) << "TLV_BIN_DIR is not set";
        // Set in this process, so that the client calls made here and the programs started from
        // here look in the same directory.
        setenv("TALVOREN_RUNTIME_DIR", path("run").c_str(), 1);
        // RunCycleTest sets this and leaves it set; a drive C of an earlier test must not carry
        // over.
        unsetenv("TALVOREN_DRIVES");
        // A variable that is not set gets no entry, and TearDown reads the missing entry as "unset
        // it again"; an empty value is kept as empty.
        for (const char* v : kUserDirs)
            if (const char* now = std::getenv(v)) savedEnv[v] = now;
    }
    void TearDown() override {
        // Waiting after the signal makes sure the server is gone before the directory is torn
        // down, and leaves no zombie. A pid that a test has already waited for must not be in the
        // list: its number could belong to another process by now.
        for (pid_t p : servers) {
            kill(p, SIGTERM);
            waitpid(p, nullptr, 0);
        }
        for (const char* v : kUserDirs)
            if (savedEnv.count(v))
                setenv(v, savedEnv[v].c_str(), 1);
            else
                unsetenv(v);
        TempDirTest::TearDown();
    }
    static constexpr const char* kUserDirs[] = {"HOME", "XDG_RUNTIME_DIR", "XDG_STATE_HOME"};
    std::map<std::string, std::string> savedEnv;
    void serve(const std::vector<std::string>& extra = {}) { serveAt(path("run"), extra); }
    // Starts `tlvbios serve` here and waits for its socket in dir.
    void serveAt(const std::string& dir, const std::vector<std::string>& extra = {}) {
        std::vector<std::string> args = {"serve"};
        args.insert(args.end(), extra.begin(), extra.end());
        pid_t p = start(args);
        ASSERT_GT(p, 0);
        // Noted before the wait, so that TearDown ends the server even if its socket never
        // appears.
        servers.push_back(p);
        // 500 rounds of 10 ms: about 5 seconds at most, and no longer than needed when the server
        // is quick.
        for (int i = 0; i < 500; ++i) {
            struct stat st;
            if (stat((dir + "/tlvbios.sock").c_str(), &st) == 0) return;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        FAIL() << "tlvbios did not start";
    }
    std::vector<pid_t> servers;
};

TEST_F(TlvbiosTest, NoExtensionMeansNotPresent) {
    EXPECT_FALSE(residentPresent());
    EXPECT_EQ(residentCall('c'), -1);
    int status = 0;
    output("dump", &status);
    EXPECT_EQ(status, 1);
}

// The position adjustments add up (the totals of a normal start, then the
// steps of the centring), within the front-end's limits; the dump says what
// a game run would get: the output's timings, none on a VGA monitor.
TEST_F(TlvbiosTest, DisplayValuesAsAGameRunGetsThem) {
    serve();
    // bl and bh are bytes; for 'e' they are signed steps, so 0xFF is -1, 0x80 is -128 and 0xF8 is
    // -8.
    struct Call {
        char service;
        int bl, bh;
    };
    // The cases share one server and build on each other, so their order matters. In the first the
    // steps give 2-1 = 1 and -1-1 = -2. From 1,-2 the step 127,-128 is held at 8,-16, and 1,-1
    // more changes nothing. Then -8,16 leads back to 0,0, which shows that the held value was
    // stored and not the full sum.
    struct Case {
        const char* name;
        std::vector<Call> calls;
        const char* gameRun;
    } cases[] = {
        {"arcade, the totals and two steps",
         {{'d', 1, 0},
          {'h', 105, 9},
          {'i', 95, 11},
          {'e', 2, 0xFF},
          {'e', 0xFF, 0},
          {'e', 0, 0xFF}},
         "game run: output=arcade monitor / NTSC timing=105,9 scan=95,11 position=1,-2"},
        {"then PAL: the position stays",
         {{'d', 2, 0}, {'h', 105, 23}},
         "game run: output=PAL TV timing=105,23 scan=95,11 position=1,-2"},
        {"a VGA monitor gets no timings",
         {{'d', 0, 0}},
         "game run: output=standard VGA timing=none"},
        {"never beyond the limits",
         {{'e', 127, 0x80}, {'e', 1, 0xFF}},
         "timing=none scan=95,11 position=8,-16 "},
        {"and back", {{'e', 0xF8, 16}}, "position=0,0 "},
        {"the MAME flag before the run, the scan lines of the menu taken back",
         {{'f', 1, 0}, {'f', 0, 0}, {'g', 1, 0}, {'l', 4, 0}, {'m', 1, 0}},
         "position=0,0 scanlines=0 mame=1 modexdelay=4 blocktext=1\n"},
    };
    for (const Case& c : cases) {
        for (const Call& call : c.calls)
            EXPECT_EQ(residentCall(call.service, call.bl, call.bh), 0) << c.name;
        std::string dump = output("dump");
        // Only a part of the dump is compared. The space that ends some of the expected texts
        // keeps a longer number, such as -160, from matching.
        EXPECT_NE(dump.find(c.gameRun), std::string::npos) << c.name << "\n" << dump;
    }
}

TEST_F(TlvbiosTest, BlockConfigTextAndLaunchBlock) {
    serve();
    struct stat st;
    // The test did not make this directory, so its mode is the server's doing. The mask drops the
    // file type bits.
    ASSERT_EQ(stat(path("run").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_TRUE(residentPresent());
    EXPECT_EQ(residentCall('k'), 0);

    makeDir("mame");
    writeFile("mame/mame.cfg", "old config\n");
    ASSERT_EQ(dos::changeDirectory("c:\\mame"), 0);
    // More than twice the 8191 bytes an 'o' block may have, as the 'p' text has a larger limit of
    // its own.
    std::string config = "[config]\nrompath roms\n" + std::string(20000, '#') + "\n";
    blockBegin('p');
    ASSERT_EQ(residentSendBlock('p', config), 0);
    CommandBlockValues v;
    v.logging = 1;
    v.emulatorName = "MAME";
    writeCommandBlock(v, "mame.exe pacman", 1, "mame.cfg", "Pac-Man", false, "");
    EXPECT_EQ(residentCall('d', 1), 0);
    // 0xFE is 254-256 = -2, which the dump shows as centre=-2,3.
    EXPECT_EQ(residentCall('e', 0xFE, 3), 0);
    EXPECT_EQ(residentCall('n', 30), 0);
    ASSERT_EQ(dos::changeDirectory("c:\\"), 0);

    std::string text, dir;
    // Fetching the launch block also puts the 'p' text into the file named by $fil$; until this
    // call mame.cfg holds "old config".
    ASSERT_EQ(residentLaunchBlock(text, dir), 0);
    EXPECT_EQ(text, "mame.exe pacman\n\n$NOSHIFTS$\n");
    EXPECT_EQ(dir, "C:\\mame");
    EXPECT_EQ(readFile("mame/mame.cfg"), config);
    EXPECT_EQ(residentJukeDelay(), 30);

    std::string dump = output("dump");
    EXPECT_NE(dump.find("command block:\n::$$Talvoren Command$$::\n$rets$1\n$fil$mame.cfg!blah\n"),
              std::string::npos)
        << dump;
    EXPECT_NE(dump.find("directory: C:\\mame\n"), std::string::npos);
    EXPECT_NE(dump.find("p text:\n[config]\nrompath roms\n"), std::string::npos);
    EXPECT_NE(dump.find("mode=1 centre=-2,3"), std::string::npos) << dump;
    EXPECT_NE(dump.find("jukedelay=30"), std::string::npos);

    // The command prints the four-digit result on a line of its own, then the text.
    EXPECT_EQ(output("call t"), "0000\nmame.exe pacman\n\n$NOSHIFTS$\n");
    EXPECT_EQ(output("call c"), "0018\n");

    // a coin press makes 'k' say yes until the next 'o'
    EXPECT_EQ(residentCoinPressed(), 0);
    EXPECT_EQ(residentCall('k'), kResidentYes);
    // A new block from another process replaces the one sent above, and takes both the coin press
    // and the 'p' text with it.
    EXPECT_EQ(output("call o", nullptr, "::x::\\n$com$next\\n"), "0000\n");
    EXPECT_EQ(residentCall('k'), 0);
    // the 'p' text belonged to the earlier block only
    EXPECT_NE(output("dump").find("p text:\n(none)\n"), std::string::npos);
}

TEST_F(TlvbiosTest, LaunchHandsOverTheOptionFile) {
    serve();
    tlvtest::useBuiltInMame();
    writeFile("mame/mame", "#!");
    writeFile("mame/mame.cfg", "[config]\nframeskip = 0\n");
    writeFile("mame.dat", "frameskip,0,0,9,0,@\n");
    loadOptionDefs();
    loadOptionValues();
    // Changed in memory only. The file still says 0, so the 3 found there at the end can only have
    // come by way of the server.
    options[0].value = 3;
    GameEntry& g = gameCatalogue[0];
    // Clears whatever the entry held, so that the launch depends on the name alone.
    std::memset(&g, 0, sizeof g);
    std::strcpy(g.name, "pacman");
    ASSERT_EQ(launchGame(0, 1, false), kLaunchHandedOver);
    // Built with the length, since the text is compared up to commandBlock.length and not up to a
    // zero byte.
    EXPECT_EQ(std::string(commandBlock.text, commandBlock.length),
              "::$$Talvoren Command$$::\n$rets$1\n$fil$c:\\mame\\mame.cfg!blah\n$com$mame.exe "
              "pacman > c:\\m.tmp\n");
    EXPECT_EQ(readFile("mame/mame.cfg"),
              "[config]\nframeskip = 0\n"); // written only when the launch block is made
    std::string text, dir;
    ASSERT_EQ(residentLaunchBlock(text, dir), 0);
    EXPECT_EQ(dir, "C:\\mame");
    EXPECT_EQ(readFile("mame/mame.cfg"), "[config]\nframeskip = 3\n") << output("dump");
}

TEST_F(TlvbiosTest, BadRequestsChangeNothing) {
    serve();
    ASSERT_EQ(residentSendBlock('o', "::h::\n$com$good\n"), 0);
    EXPECT_EQ(residentCall('z'), -1);
    // The limit from both sides: 8192 bytes are refused and 8191 taken. The one that is taken
    // replaces the block, so the good one is sent again before the refusals that follow.
    EXPECT_EQ(residentSendBlock('o', std::string(8192, 'x')), -1);
    EXPECT_EQ(residentSendBlock('o', std::string(8191, 'x')), 0);
    ASSERT_EQ(residentSendBlock('o', "::h::\n$com$good\n"), 0);
    // One byte over 1 MiB, which is 1048577 bytes.
    EXPECT_EQ(residentSendBlock('p', std::string((1 << 20) + 1, 'x')), -1);

    // a request that says more than it sends
    int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    struct sockaddr_un addr = {};
    addr.sun_family = AF_UNIX;
    std::string sock = path("run") + "/tlvbios.sock";
    std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", sock.c_str());
    ASSERT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    // A header of 12 bytes: the service comes first, and the length stands in the last four, low
    // byte first. It announces 100 bytes, but only 6 follow.
    const char head[12] = {'o', 0, 0, 0, 0, 0, 0, 0, 100, 0, 0, 0};
    ASSERT_EQ(write(fd, head, sizeof head), 12);
    ASSERT_EQ(write(fd, "::h::\n", 6), 6);
    // Closing just the sending side tells the server that nothing more comes, while the answer can
    // still be read. Without it the server would go on waiting for the other 94 bytes.
    shutdown(fd, SHUT_WR);
    char answer[64];
    ssize_t n = read(fd, answer, sizeof answer);
    close(fd);
    ASSERT_GE(n, 1);
    EXPECT_EQ(answer[0], 0); // refused

    std::string text, dir;
    // The good block is still whole, so neither the oversized text nor the cut-off request has
    // touched it.
    ASSERT_EQ(residentLaunchBlock(text, dir), 0);
    EXPECT_EQ(text, "good\n\n$NOSHIFTS$\n");
}

TEST_F(TlvbiosTest, AnotherUserIsRefused) {
    // Any uid but our own will do. The socket appears as usual, so serve() succeeds, and it is the
    // calls that get refused.
    serve({"--peer-uid", std::to_string(getuid() + 4242)});
    EXPECT_FALSE(residentPresent());
    EXPECT_EQ(residentSendBlock('o', "::h::\n$com$x\n"), -1);
}

TEST_F(TlvbiosTest, RuntimeDirectoryOfOthersIsNotUsed) {
    makeDir("run");
    // Set outright, because the mode of a new directory depends on the umask.
    chmod(path("run").c_str(), 0755);
    int status = 0;
    std::string out = output("serve", &status);
    EXPECT_EQ(status, 1);
    EXPECT_NE(out.find("mode 0700"), std::string::npos) << out;
}

// Connections to the server that send nothing, or (every partEvery-th) half
// a header and then nothing.
void openIdleCallers(const std::string& sock, int count, int partEvery, std::vector<int>& fds) {
    for (int i = 0; i < count; ++i) {
        int fd = socket(AF_UNIX, SOCK_STREAM, 0);
        struct sockaddr_un addr = {};
        addr.sun_family = AF_UNIX;
        std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", sock.c_str());
        ASSERT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
        if (i % partEvery == partEvery - 1) {
            ASSERT_EQ(write(fd, "c\0\0", 3), 3);
        }
        fds.push_back(fd);
    }
}

TEST_F(TlvbiosTest, IdleCallersDoNotStallTheOthers) {
    serve();
    std::vector<int> idle;
    openIdleCallers(path("run") + "/tlvbios.sock", 6, 2, idle);
    auto t0 = std::chrono::steady_clock::now();
    EXPECT_TRUE(residentPresent());
    EXPECT_EQ(residentSendBlock('o', "::h::\n$com$x\n"), 0);
    // answered at once, not after the idle callers' 2 seconds each
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(1500));
    for (int fd : idle)
        close(fd);
}

// True when the server answers on the connection (within 5 s) with success.
bool answered(int fd) {
    struct timeval tv = {5, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    ext::Answer answer;
    return ext::readAnswer(fd, answer) && answer.ok;
}

// More idle connections of the same user than the table holds: a new one
// takes the place of the oldest idle one, so a cycle's calls are answered.
TEST_F(TlvbiosTest, IdleConnectionsMakeRoomForANewCaller) {
    serve();
    std::vector<int> idle;
    openIdleCallers(path("run") + "/tlvbios.sock", 100, 3, idle);
    for (int call = 0; call < 3; ++call) {
        EXPECT_TRUE(residentPresent()) << call;
        EXPECT_EQ(residentSendBlock('o', "::h::\n$com$x\n"), 0) << call;
    }
    // a caller that speaks only once the server has taken its connection
    // (the call after it is answered, so both were taken, in order)
    std::vector<int> late;
    openIdleCallers(path("run") + "/tlvbios.sock", 1, 1000, late);
    ASSERT_EQ(late.size(), 1u);
    EXPECT_TRUE(residentPresent());
    ext::Request ping;
    ping.service = 'c';
    EXPECT_TRUE(ext::writeAll(late[0], ext::encodeRequest(ping)));
    EXPECT_TRUE(answered(late[0]));
    close(late[0]);
    for (int fd : idle)
        close(fd);
}

// A caller whose request is already there when the server takes it is
// answered, even when a crowd of silent connections comes right behind it
// (the server held still while they all queued).
TEST_F(TlvbiosTest, ACallerAheadOfIdleConnectionsIsAnswered) {
    serve();
    ASSERT_FALSE(servers.empty());
    std::string sock = path("run") + "/tlvbios.sock";
    ASSERT_EQ(kill(servers.back(), SIGSTOP), 0);
    std::vector<int> caller, idle;
    openIdleCallers(sock, 1, 1000, caller);
    ASSERT_EQ(caller.size(), 1u);
    ext::Request ping;
    ping.service = 'c';
    ASSERT_TRUE(ext::writeAll(caller[0], ext::encodeRequest(ping)));
    openIdleCallers(sock, 64, 1000, idle); // the table's 64, all queued behind the caller
    ASSERT_EQ(kill(servers.back(), SIGCONT), 0);
    EXPECT_TRUE(answered(caller[0]));
    for (int fd : caller)
        close(fd);
    for (int fd : idle)
        close(fd);
    EXPECT_TRUE(residentPresent());
}

TEST_F(TlvbiosTest, ClientsBelieveOnlyAPrivateRuntimeDirectory) {
    serve();
    ASSERT_TRUE(residentPresent());
    // The server keeps running and its socket stays where it is. Only the mode of the directory
    // changes, so the refusal comes from the client's own check, made anew at each call.
    chmod(path("run").c_str(), 0755);
    EXPECT_FALSE(residentPresent());
    EXPECT_NE(ext::lastCallError().find("has mode 0755"), std::string::npos)
        << ext::lastCallError();
    int status = 0;
    EXPECT_NE(output("call c", &status).find("mode 0700"), std::string::npos);
    EXPECT_EQ(status, 1);
    chmod(path("run").c_str(), 0700);
    EXPECT_TRUE(residentPresent());
    // a link to a private directory is not the directory
    ASSERT_EQ(symlink(path("run").c_str(), path("link").c_str()), 0);
    // The same server is still behind the link, and its directory is private again, so the link
    // alone is the reason for the refusal.
    setenv("TALVOREN_RUNTIME_DIR", path("link").c_str(), 1);
    EXPECT_FALSE(residentPresent());
    EXPECT_NE(ext::lastCallError().find("is a symbolic link"), std::string::npos);
    EXPECT_NE(output("serve", &status).find("is a symbolic link"), std::string::npos);
    EXPECT_EQ(status, 1);
}

TEST_F(TlvbiosTest, FallbackRuntimeDirectoryIsInTheUsersHome) {
    // The base is looked for in the order XDG_RUNTIME_DIR, XDG_STATE_HOME, HOME. The test starts
    // with only the last one set and adds the others from the weakest up, so each one has to win
    // over those before it.
    setenv("HOME", path("home").c_str(), 1);
    unsetenv("XDG_RUNTIME_DIR");
    unsetenv("XDG_STATE_HOME");
    EXPECT_EQ(ext::userRuntimeDirectory(), path("home") + "/.local/state/talvoren");
    setenv("XDG_STATE_HOME", path("state").c_str(), 1);
    EXPECT_EQ(ext::userRuntimeDirectory(), path("state") + "/talvoren");
    setenv("XDG_RUNTIME_DIR", path("xdg").c_str(), 1);
    EXPECT_EQ(ext::userRuntimeDirectory(), path("xdg") + "/talvoren");
    unsetenv("XDG_RUNTIME_DIR");
    unsetenv("XDG_STATE_HOME");

    // without TALVOREN_RUNTIME_DIR: this directory's own, made private
    unsetenv("TALVOREN_RUNTIME_DIR");
    std::string dir = ext::cabinetRuntimeDirectory(root);
    // rfind with position 0 matches only at the start, so this asks whether dir begins with the
    // user's directory.
    EXPECT_EQ(dir.rfind(path("home") + "/.local/state/talvoren/", 0), 0u) << dir;
    EXPECT_EQ(ext::runtimeDirectory(), dir);
    EXPECT_NE(ext::cabinetRuntimeDirectory(path("other")), dir);
    pid_t p = start({"serve"});
    servers.push_back(p);
    // Waits by client calls instead of looking for the socket file, so it also shows that the
    // client finds the directory without being told.
    for (int i = 0; i < 500 && !residentPresent(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_TRUE(residentPresent());
    struct stat st;
    // None of these directories existed before, so the server made them, the base directory above
    // its own included.
    for (const std::string& d : {path("home") + "/.local/state", dir}) {
        ASSERT_EQ(lstat(d.c_str(), &st), 0) << d;
        EXPECT_EQ(st.st_mode & 0777, 0700u) << d;
    }
}

TEST_F(TlvbiosTest, ProgramsFindTheirCabinetsCycleFromAnyDirectory) {
    setenv("HOME", path("home").c_str(), 1);
    unsetenv("XDG_RUNTIME_DIR");
    unsetenv("XDG_STATE_HOME");
    unsetenv("TALVOREN_RUNTIME_DIR");
    makeDir("mame/sub");
    // Started while this process still stands in the cabinet's root; the calls below come from
    // deeper down.
    serveAt(ext::cabinetRuntimeDirectory(root));
    // the front-end moves into the emulator's directory before it hands over
    ASSERT_EQ(dos::changeDirectory("c:\\mame"), 0);
    EXPECT_TRUE(residentPresent()) << ext::lastCallError();
    EXPECT_EQ(residentSendBlock('o', "::h::\n$com$x\n"), 0);
    // dump and call, run by hand below the cabinet, find its cycle too
    ASSERT_EQ(dos::changeDirectory("c:\\mame\\sub"), 0);
    int status = -1;
    std::string dump = output("dump", &status);
    EXPECT_EQ(status, 0) << dump;
    EXPECT_NE(dump.find("$com$x"), std::string::npos) << dump;
    output("call c", &status);
    EXPECT_EQ(status, 0);
    // The current directory belongs to the whole process, so it is put back for whatever runs
    // next.
    dos::changeDirectory("c:\\");
}

TEST_F(TlvbiosTest, RelativeBaseDirectoriesAreNotUsed) {
    setenv("HOME", path("home").c_str(), 1);
    // Both values lack a leading slash and are passed over, which leaves HOME.
    setenv("XDG_RUNTIME_DIR", "xdg", 1);
    setenv("XDG_STATE_HOME", "state", 1);
    EXPECT_EQ(ext::userRuntimeDirectory(), path("home") + "/.local/state/talvoren");
    // a relative runtime directory is the cabinet's, wherever the caller stands
    setenv("TALVOREN_RUNTIME_DIR", "run", 1);
    makeDir("mame");
    ASSERT_EQ(dos::changeDirectory("c:\\mame"), 0);
    // From c:\mame the answer is still run below the root and not mame/run, so programs that stand
    // in different directories meet at the same socket.
    EXPECT_EQ(ext::runtimeDirectory(), path("run"));
    dos::changeDirectory("c:\\");
}

TEST_F(TlvbiosTest, TheUsersDirectoryOfCyclesMustBeOursToo) {
    setenv("HOME", path("home").c_str(), 1);
    unsetenv("XDG_RUNTIME_DIR");
    unsetenv("XDG_STATE_HOME");
    unsetenv("TALVOREN_RUNTIME_DIR");
    // one that others can write to could hold a cabinet's directory first
    std::string users = path("home") + "/.local/state/talvoren";
    std::filesystem::create_directories(users);
    // A separate chmod, because the umask would take write permission away from a newly made
    // directory.
    chmod(users.c_str(), 0777);
    int status = -1;
    // A server that accepted the directory would keep running and never end its output; the limit
    // turns that into status 124 after 5 seconds.
    std::string out = output("serve", &status, "", 5);
    EXPECT_EQ(status, 1) << out;
    EXPECT_NE(out.find(users + " has mode 0777"), std::string::npos) << out;
    std::string dir = ext::cabinetRuntimeDirectory(root);
    // The cabinet's own directory is private, so only the one above it can be the reason for the
    // refusal.
    ASSERT_EQ(mkdir(dir.c_str(), 0700), 0);
    EXPECT_FALSE(residentPresent());
    EXPECT_NE(ext::lastCallError().find("has mode 0777"), std::string::npos)
        << ext::lastCallError();
    chmod(users.c_str(), 0700);
    serveAt(dir);
    EXPECT_TRUE(residentPresent()) << ext::lastCallError();
}

TEST_F(TlvbiosTest, SocketPathsFitBesideADeepHome) {
    // Nothing is made here, only paths are worked out. HOME has 48 characters,
    // /.local/state/talvoren 22 and /tlvbios.sock 13, together 83. On Linux sun_path holds 108
    // with the closing zero, which leaves 24 for the slash and the cabinet's part. The 27
    // characters of the-big-cabinet-by-the-door do not fit, so the name has to be shortened.
    setenv("HOME", "/srv/arcade-cabinets/east-hall/home/player1-of-4", 1);
    unsetenv("XDG_RUNTIME_DIR");
    unsetenv("XDG_STATE_HOME");
    std::string dir = ext::cabinetRuntimeDirectory(path("the-big-cabinet-by-the-door"));
    EXPECT_LT((dir + "/tlvbios.sock").size(), sizeof(sockaddr_un::sun_path)) << dir;
    EXPECT_NE(dir.find("/the-big-"), std::string::npos) << dir;
    // Both names begin with the-big-cabinet-by-the-, so a name that is merely cut short would send
    // two cabinets to one directory.
    EXPECT_NE(ext::cabinetRuntimeDirectory(path("the-big-cabinet-by-the-window")), dir);
}

TEST_F(TlvbiosTest, OneServerARuntimeDirectory) {
    // a server starting holds the directory's lock before it has its socket:
    // a second one must neither take nor remove that socket
    ASSERT_EQ(mkdir(path("run").c_str(), 0700), 0);
    int fd = open(path("run/tlvbios.lck").c_str(), O_RDWR | O_CREAT, 0600);
    // Start and length stay zero, which locks the whole file. Such a lock belongs to the process,
    // so the server started below meets it as another's, although it is a child of this one.
    struct flock lk = {};
    lk.l_type = F_WRLCK;
    ASSERT_EQ(fcntl(fd, F_SETLK, &lk), 0);
    // A plain file is enough here: the check is only that the second server leaves the name alone.
    writeFile("run/tlvbios.sock", "");
    int status = -1;
    std::string out = output("serve", &status, "", 5);
    EXPECT_EQ(status, 1) << out;
    EXPECT_NE(out.find("already running"), std::string::npos) << out;
    EXPECT_TRUE(exists("run/tlvbios.sock"));
    // Closing the file gives up the lock.
    close(fd);
    // Has to go before serve(), which waits only until the name exists and would return at once on
    // this leftover file.
    unlink(path("run/tlvbios.sock").c_str());
    serve();
    EXPECT_TRUE(residentPresent());
}

TEST_F(TlvbiosTest, ClientsBelieveOnlyAServerOfThisUser) {
    if (geteuid() != 0) GTEST_SKIP() << "only root can make a server of another user";
    // the socket is ours and in our private directory, but its server is
    // another user: the credentials are taken when it listens
    ASSERT_EQ(mkdir(path("run").c_str(), 0700), 0);
    int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    struct sockaddr_un addr = {};
    addr.sun_family = AF_UNIX;
    std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s",
                  (path("run") + "/tlvbios.sock").c_str());
    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    // A well-formed answer that says yes, so that a client which listened to this server would
    // report it as present.
    ext::Answer yes;
    yes.ok = true;
    std::string answer = ext::encodeAnswer(yes);
    pid_t other = fork();
    if (other == 0) {
        // The group first: once the uid is given up, the process may no longer change its gid.
        if (setresgid(tlvtest::kTestUid, tlvtest::kTestUid, tlvtest::kTestUid) != 0 ||
            setresuid(tlvtest::kTestUid, tlvtest::kTestUid, tlvtest::kTestUid) != 0 ||
            listen(fd, 4) != 0)
            _exit(1);
        for (int i = 0; i < 4; ++i) {
            int c = accept(fd, nullptr, nullptr);
            char buf[64];
            [[maybe_unused]] ssize_t n = read(c, buf, sizeof buf);
            n = write(c, answer.data(), answer.size());
            close(c);
        }
        // _exit leaves without the exit handlers and buffered output that were copied from the
        // test process.
        _exit(0);
    }
    ASSERT_GT(other, 0);
    close(fd);
    // Time for the child to reach listen(); a call before that would fail for another reason than
    // the one checked.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(residentPresent());
    EXPECT_NE(ext::lastCallError().find("is served by another user"), std::string::npos)
        << ext::lastCallError();
    // The child may still be waiting in accept for callers that do not come.
    kill(other, SIGKILL);
    waitpid(other, nullptr, 0);
}

// Stand-ins for the front-end and the launcher: they record how they were
// started and hand over what the plan says for each front-end run.
const char* kFrontEnd = R"sh(#!/bin/sh
n=$(cat "$STATE/count" 2>/dev/null || echo 0); n=$((n+1)); echo $n > "$STATE/count"
printf 'FE %s' "$(pwd)" >> "$STATE/log"
for a in "$@"; do printf ' [%s]' "$a" >> "$STATE/log"; done
echo >> "$STATE/log"
case "$(sed -n "${n}p" "$STATE/plan")" in
game) cd mame && printf '::$$Talvoren Command$$::\n$rets$1\n$name$Emu:MAME Game:Pac Man\n$com$mame.exe pacman\n' | "$TLVBIOS" call o >/dev/null ;;
jukebox) cd mame && printf '::$$Talvoren Command$$::\n$rets$1\n$name$Emu:MAME Game:Pac Man\n$jukebox$\n$com$mame.exe pacman\n' | "$TLVBIOS" call o >/dev/null ;;
end) printf '::$$Talvoren Command$$::\n$END$\n' | "$TLVBIOS" call o >/dev/null ;;
fail) exit 3 ;;
esac
exit 0
)sh";

const char* kLauncher = R"sh(#!/bin/sh
printf 'LAUNCH %s %s\n' "$(pwd)" "$("$TLVBIOS" call t | sed -n 2p)" >> "$STATE/log"
)sh";

// The scripts keep their state in files below $STATE. count goes up by one at each front-end start
// and picks the line of plan to act on; both scripts append to log, which so shows the order of
// the starts. A word the script does not know, such as none, or a line past the end of the plan
// hands over nothing and exits with 0.
class RunCycleTest : public TlvbiosTest {
  protected:
    void SetUp() override {
        TlvbiosTest::SetUp();
        makeDir("mame");
        makeDir("state");
        writeFile("fe.sh", kFrontEnd);
        writeFile("launch.sh", kLauncher);
        chmod(path("fe.sh").c_str(), 0755);
        chmod(path("launch.sh").c_str(), 0755);
        setenv("TALVOREN_FRONTEND", path("fe.sh").c_str(), 1);
        setenv("TALVOREN_LAUNCHER", path("launch.sh").c_str(), 1);
        setenv("TALVOREN_DRIVES", ("C=" + root).c_str(), 1);
        setenv("STATE", path("state").c_str(), 1);
        setenv("TLVBIOS", tlvbios().c_str(), 1);
    }
    // The log of a front-end run that hands over a game, the launcher, and the return.
    std::string gameAndReturn() {
        // The first start gets 1 and the arguments given to run. After the game the front-end gets
        // the $name$ text with ~ in front, then 1, and no longer the -x. It is back in the root,
        // while the launcher ran in the directory the block came from.
        return "FE " + root + " [1] [-x]\nLAUNCH " + root + "/mame mame.exe pacman\nFE " + root +
               " [~Emu:MAME Game:Pac Man] [1]\n";
    }
    // Runs the cycle with a plan, one action a front-end run; returns the log.
    std::string cycle(const std::string& plan, int& status) {
        // Only plan is written anew. count and log go on from an earlier cycle of the same test.
        writeFile("state/plan", plan);
        output("run -x", &status);
        return readFile("state/log");
    }
};

TEST_F(RunCycleTest, GameThenEndBlock) {
    int status = -1;
    EXPECT_EQ(cycle("game\nend\n", status), gameAndReturn());
    EXPECT_EQ(status, 0);
}

TEST_F(RunCycleTest, ARelativeRuntimeDirectoryIsHandedOnWhole) {
    // the front-end calls from the emulator's directory
    setenv("TALVOREN_RUNTIME_DIR", "run", 1);
    int status = -1;
    EXPECT_EQ(cycle("game\nend\n", status), gameAndReturn());
    EXPECT_EQ(status, 0);
}

TEST_F(RunCycleTest, JukeboxRunAddsAThirdArgument) {
    int status = -1;
    std::string log = cycle("jukebox\nend\n", status);
    EXPECT_NE(log.find("FE " + root + " [~Emu:MAME Game:Pac Man] [1] [jukebox]\n"),
              std::string::npos)
        << log;
    EXPECT_EQ(status, 0);
}

TEST_F(RunCycleTest, EndsWhenNothingNewIsHandedOver) {
    int status = -1;
    // the second run hands over nothing: the block of the first must not run again
    std::string log = cycle("game\nnone\n", status);
    EXPECT_EQ(log, gameAndReturn());
    EXPECT_EQ(status, 0);
    // This is the third front-end start by count, and the plan has a single line, so it hands over
    // nothing. The log still holds the first cycle, which substr cuts off.
    EXPECT_EQ(cycle("none\n", status).substr(log.size()), "FE " + root + " [1] [-x]\n");
    EXPECT_EQ(status, 0);
}

TEST_F(RunCycleTest, FailingFrontEndEndsTheCycleWithItsCode) {
    int status = -1;
    std::string log = cycle("game\nfail\n", status);
    EXPECT_EQ(status, 3);
    // Looks for a second LAUNCH behind the first: the launcher ran for the game and not again
    // after the failure.
    EXPECT_EQ(log.find("LAUNCH", log.find("LAUNCH") + 1), std::string::npos);
}

TEST_F(RunCycleTest, EachFrontEndStartIsNumbered) {
    writeFile("numbered.sh", "#!/bin/sh\necho \"$TALVOREN_INPUT_RUN\" >> \"$STATE/runs\"\nexec \"" +
                                 path("fe.sh") + "\" \"$@\"\n");
    chmod(path("numbered.sh").c_str(), 0755);
    setenv("TALVOREN_FRONTEND", path("numbered.sh").c_str(), 1);
    // Seven is a value the count does not reach here, so it would show in the file if it were
    // passed on.
    setenv("TALVOREN_INPUT_RUN", "7", 1); // the cycle's own count wins
    int status = -1;
    EXPECT_NE(cycle("game\ngame\nend\n", status).find("LAUNCH"), std::string::npos);
    unsetenv("TALVOREN_INPUT_RUN");
    EXPECT_EQ(status, 0);
    EXPECT_EQ(readFile("state/runs"), "1\n2\n3\n");
}

// A cycle stopped by a signal (the owner's kill, the session's end) stops
// its front-end with it and ends with 128 + the signal: a 0 would tell the
// kiosk start that the menu was left, and it would switch the PC off.
TEST_F(RunCycleTest, AStoppedCycleStopsItsFrontEndAndSaysSo) {
    writeFile("wait.sh", "#!/bin/sh\necho $$ > \"$STATE/fe.pid\"\nexec sleep 30\n");
    chmod(path("wait.sh").c_str(), 0755);
    setenv("TALVOREN_FRONTEND", path("wait.sh").c_str(), 1);
    for (int sig : {SIGTERM, SIGINT, SIGHUP}) {
        std::filesystem::remove(path("state/fe.pid"));
        pid_t cycle = start({"run"});
        ASSERT_GT(cycle, 0);
        for (int i = 0; i < 500 && readFile("state/fe.pid").empty(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        pid_t frontEnd = std::atoi(readFile("state/fe.pid").c_str());
        ASSERT_GT(frontEnd, 0) << sig;
        kill(cycle, sig);
        int status = 0;
        ASSERT_EQ(waitpid(cycle, &status, 0), cycle);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 128 + sig)
            << sig << ": status " << status;
        bool gone = false;
        for (int i = 0; i < 200 && !gone; ++i) {
            gone = kill(frontEnd, 0) != 0;
            if (!gone) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        if (!gone) kill(frontEnd, SIGKILL);
        EXPECT_TRUE(gone) << sig << ": the front-end was left running";
    }
}

TEST_F(RunCycleTest, OneCycleACabinetAndOneRuntimeDirectoryEach) {
    // a front-end that keeps the cycle going a while, telling where it calls
    writeFile("slow.sh", "#!/bin/sh\n[ -e \"$STATE/rt\" ] && exit 0\n"
                         "echo \"$TALVOREN_RUNTIME_DIR\" > \"$STATE/rt\"\n"
                         "cd mame && printf '::h::\\n$com$x\\n' | \"$TLVBIOS\" call o >/dev/null\n"
                         "sleep 2\n");
    chmod(path("slow.sh").c_str(), 0755);
    setenv("TALVOREN_FRONTEND", path("slow.sh").c_str(), 1);
    // The launcher does nothing here. The second start of slow.sh then finds rt and exits at once,
    // which ends the first cycle.
    writeFile("launch.sh", "#!/bin/sh\n");
    setenv("XDG_RUNTIME_DIR", path("xdg").c_str(), 1);
    unsetenv("TALVOREN_RUNTIME_DIR");
    pid_t first = start({"run"});
    servers.push_back(first);
    for (int i = 0; i < 500 && !exists("state/rt"); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // rt is written before the block is sent, so its being there does not yet mean that the block
    // has arrived. The script then sleeps for 2 seconds, and the checks below have to fall within
    // that time.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    // the children were handed this cabinet's own directory
    std::string rt = readFile("state/rt");
    EXPECT_EQ(rt, ext::cabinetRuntimeDirectory(root) + "\n");
    // dump, run in the cabinet, finds its cycle
    int status = -1;
    std::string dump = output("dump", &status);
    EXPECT_EQ(status, 0);
    EXPECT_NE(dump.find("$com$x"), std::string::npos) << dump;
    // a second start in the same cabinet, even with another runtime directory, is refused
    setenv("TALVOREN_RUNTIME_DIR", path("run2").c_str(), 1);
    std::string second = output("run", &status);
    EXPECT_EQ(status, 1);
    EXPECT_NE(second.find("process " + std::to_string(first)), std::string::npos) << second;
    // another cabinet of the same user runs beside it
    unsetenv("TALVOREN_RUNTIME_DIR");
    makeDir("cab2/mame");
    writeFile("cab2/plain.sh", "#!/bin/sh\nexit 0\n");
    chmod(path("cab2/plain.sh").c_str(), 0755);
    setenv("TALVOREN_FRONTEND", path("cab2/plain.sh").c_str(), 1);
    // (its drive C is its own directory, not the first cabinet's)
    std::string cmd =
        "cd '" + path("cab2") + "' && env -u TALVOREN_DRIVES '" + tlvbios() + "' run 2>&1";
    EXPECT_EQ(std::system(cmd.c_str()), 0);
    waitpid(first, &status, 0);
    // The first cycle has been waited for just above, so TearDown must not signal its pid.
    servers.clear();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

// The real programs, a cycle through `tlvbios run` without TALVOREN_DRIVES:
// drive C is the cabinet for the front-end, the launcher and the game.
class WholeCycleTest : public TlvbiosTest {
  protected:
    void SetUp() override {
        TlvbiosTest::SetUp();
        // RunCycleTest leaves its scripts in these variables; with them set, the real programs
        // would not be started.
        unsetenv("TALVOREN_FRONTEND");
        unsetenv("TALVOREN_LAUNCHER");
        unsetenv("TALVOREN_KEYBOARD_FAKE");
        makeDir("mame/roms");
        std::filesystem::copy_file(tlvtest::program("tlvdemoemu"), path("mame/demoemu"));
        // MAME: the demo emulator's listing, then what the game is to print
        writeFile("mame/mame",
                  "#!/bin/sh\ncase \"$1\" in -list*) exec \"${0%/*}/demoemu\" \"$@\";; "
                  "esac\necho \"$@\" >\"${0%/*}/args.txt\"\ncat \"${0%/*}/result.txt\"\n");
        chmod(path("mame/mame").c_str(), 0755);
        writeFile("mame/roms/astrobl.zip", "z");
        // the first start runs the last game by itself; back from it, Esc
        // leaves (after a failed run the first Esc closes the message box)
        writeFile("input.txt", "next\nwait 50\ntap Esc\nwait 50\ntap Esc\n");
        // The script and the headless screen let the front-end run without a person or a display.
        // TearDown takes both away again, since later programs would inherit them.
        setenv("TALVOREN_INPUT", path("input.txt").c_str(), 1);
        setenv("TALVOREN_VIDEO", "headless", 1);
    }
    void TearDown() override {
        unsetenv("TALVOREN_INPUT");
        unsetenv("TALVOREN_VIDEO");
        TlvbiosTest::TearDown();
    }
    int cycle(const std::string& cfg) {
        writeFile("talvoren.cfg", cfg);
        int status = -1;
        cycleOutput = output("run", &status);
        return status;
    }
    std::string cycleOutput;
};

TEST_F(WholeCycleTest, TheGamesResultReachesTheFrontEnd) {
    const std::string cfg = "startlastgame=2\nlogging=1\n";
    writeFile("mame/result.txt", "astrobl.zip NOT FOUND\nastrobl: 1 required file NOT FOUND\n");
    // The cycle ends with 0 although the game failed: the failure is reported in the log.
    EXPECT_EQ(cycle(cfg), 0) << cycleOutput;
    EXPECT_EQ(readFile("mame/args.txt"), "ASTROBL\n"); // the game ran
    std::string log = readFile("Talvoren.LOG");
    EXPECT_NE(log.find("ERROR Running Game - Please Check ROMSET"), std::string::npos) << log;
    // The game's output goes to c:\m.tmp for the front-end to read. It must be gone from the
    // cabinet's root afterwards, and must not have landed in the emulator's directory either.
    EXPECT_FALSE(exists("m.tmp"));
    EXPECT_FALSE(exists("mame/m.tmp"));

    writeFile("mame/result.txt", "Average FPS: 59.94 (3600 frames)\n");
    // Emptied so that the ERROR line of the first cycle cannot be found in the check of the
    // second.
    writeFile("Talvoren.LOG", "");
    EXPECT_EQ(cycle(cfg), 0) << cycleOutput;
    log = readFile("Talvoren.LOG");
    EXPECT_NE(log.find(">>Stop  Game<< Emu:MAME Game:Astro Blaster"), std::string::npos) << log;
    EXPECT_EQ(log.find("ERROR"), std::string::npos) << log;
    EXPECT_FALSE(exists("m.tmp"));
}

TEST_F(WholeCycleTest, AnEmulatorsDriveCPathsAreTheCabinets) {
    makeDir("emu/roms");
    std::filesystem::copy_file(tlvtest::argEcho(), path("emu/emu"));
    writeFile("emu/roms/duck.zip", "z");
    writeFile("emu.app",
              "name=Emu\npath=c:\\emu\nexe=emu.exe\nzipfiles=1\nrompathid=@c:\\emu\\roms\n"
              "rompath=c:\\emu\\roms\\\nredirect=1\ndescfile=emu.nms\n");
    writeFile("emu.nms", "Duck Hunt|duck\n");
    EXPECT_EQ(cycle("startlastgame=2\ncurremu=1\nlogging=0\n"), 0) << cycleOutput;
    // the game's output lands in the cabinet's root, its ROM path is the cabinet's
    EXPECT_EQ(readFile("m$.tmp"), "[" + path("emu/roms/DUCK") + "]\nargecho: 1 argument(s)\n");
}

} // namespace

namespace {

// `tlvbios setup DIR` makes a cabinet for the MAME on the PATH that starts
// as it is; what is there already is kept.
TEST_F(TlvbiosTest, SetupMakesACabinetThatStarts) {
    makeDir("games");
    std::filesystem::copy_file(tlvtest::program("tlvdemoemu"), path("games/mame"));
    const char* oldPath = std::getenv("PATH");
    std::string savedPath = oldPath ? oldPath : "";
    setenv("PATH", (path("games") + ":" + savedPath).c_str(), 1);
    int status = -1;
    std::string said = output("setup " + path("cab/inner"), &status);
    EXPECT_EQ(status, 0) << said;
    EXPECT_NE(said.find("tlvbios run"), std::string::npos) << said;
    std::string cfg = readFile("cab/inner/talvoren.cfg");
    std::string games = path("games");
    std::replace(games.begin(), games.end(), '/', '\\');
    EXPECT_NE(cfg.find("mamepath=" + games + "\n"), std::string::npos) << cfg;
    EXPECT_NE(cfg.find("logging=2\n"), std::string::npos) << cfg;
    EXPECT_NE(cfg.find("arcadeonly=1\n"), std::string::npos) << cfg; // a cabinet's games only
    std::ifstream shipped(std::string(TLV_SOURCE_DIR) + "/demo/template/mame.dat",
                          std::ios::binary);
    EXPECT_EQ(readFile("cab/inner/mame.dat"),
              std::string(std::istreambuf_iterator<char>(shipped), {}));
    // a second setup keeps the owner's files
    writeFile("cab/inner/talvoren.cfg", cfg + "volume=3\n");
    said = output("setup " + path("cab/inner"), &status);
    EXPECT_EQ(status, 0) << said;
    EXPECT_NE(said.find("Kept"), std::string::npos) << said;
    EXPECT_NE(readFile("cab/inner/talvoren.cfg").find("volume=3"), std::string::npos);
    // the cabinet starts: the lists are made and Esc leaves
    // the first start without games says where they go: Esc closes that first
    writeFile("esc.input", "wait 200\ntap Esc\nwait 100\ntap Esc\n");
    setenv("TALVOREN_INPUT", path("esc.input").c_str(), 1);
    setenv("TALVOREN_VIDEO", "headless", 1);
    std::string cmd = "cd '" + path("cab/inner") + "' && '" + tlvbios() + "' run >/dev/null 2>&1";
    EXPECT_EQ(std::system(cmd.c_str()), 0);
    EXPECT_NE(readFile("cab/inner/Talvoren.LOG").find("Read game list"), std::string::npos);
    unsetenv("TALVOREN_INPUT");
    unsetenv("TALVOREN_VIDEO");
    setenv("PATH", savedPath.c_str(), 1);
    // nothing to set up in a directory that cannot be made
    writeFile("plain", "x");
    said = output("setup " + path("plain/cab"), &status);
    EXPECT_EQ(status, 1);
    EXPECT_NE(said.find("cannot make"), std::string::npos) << said;
}

} // namespace
