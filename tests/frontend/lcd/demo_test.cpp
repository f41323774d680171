// The demo cabinet with its panel switched on and COM1 a pseudo-terminal:
// the scripted cycle of the demo (a game started, played, the menu left)
// puts the logo, the game's text, the logo again and the shutdown text on
// the panel, in that order.
#include "tests/support/pty.h"
#include "tests/support/tempdir.h"

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace {

std::string bytes(std::initializer_list<int> list) {
    std::string s;
    for (int b : list)
        s += static_cast<char>(b);
    return s;
}

// The demo's files as a 20x4 panel of the common 254-prefixed command set
// gets them: 254 X clears, 254 G column row moves, 254 B 0 lights it.
const std::string kLogo = bytes({254, 'B', 0, 254, 'T', 254, 'K', 254, 'X'}) +
                          bytes({254, 'G', 1, 1}) + "     TALVOREN" + bytes({254, 'G', 1, 2}) +
                          "  arcade game menu" + bytes({254, 'G', 1, 4}) + "Pick a game, press 1";
const std::string kBrickout = bytes({254, 'X', 254, 'G', 1, 1}) + "Brick Out       1978" +
                              bytes({254, 'G', 1, 2}) + "Paddle Co" + bytes({254, 'G', 1, 4}) +
                              "Paddle: left, right";
const std::string kShutdown = bytes({254, 'X', 254, 'G', 1, 2}) + " The cabinet sleeps" +
                              bytes({254, 'G', 1, 3}) + "  See you next time";

class LcdDemoTest : public tlvtest::TempDirTest {};

TEST_F(LcdDemoTest, TheDemoCycleShowsLogoGameAndShutdown) {
    std::string bin = tlvtest::program("tlvbios");
    if (bin.empty()) GTEST_SKIP() << "no build tree";
    std::string build = std::filesystem::path(bin).parent_path().parent_path();
    std::string src = TLV_SOURCE_DIR;
    std::string cab = path("cabinet");
    std::string layout = "cd '" + src + "' && TLV_BUILD_DIR='" + build + "' tools/make-demo.sh '" +
                         cab + "' >/dev/null";
    ASSERT_EQ(std::system(layout.c_str()), 0) << layout;
    std::filesystem::copy_file(src + "/demo/template/talvoren.cfg", cab + "/talvoren.cfg",
                               std::filesystem::copy_options::overwrite_existing);
    std::string cfg = readFile("cabinet/talvoren.cfg");
    writeFile("cabinet/talvoren.cfg", cfg + "lcdscreen=1\r\nlcdserialport=1\r\n");
    makeDir("run");
    std::filesystem::permissions(path("run"), std::filesystem::perms::owner_all);

    tlvtest::Pty pty;
    ASSERT_FALSE(pty.name.empty());
    setenv("TALVOREN_COM1", pty.name.c_str(), 1);
    setenv("TALVOREN_RUNTIME_DIR", path("run").c_str(), 1);
    setenv("TALVOREN_INPUT", (src + "/demo/cycle.input").c_str(), 1);
    setenv("TALVOREN_VIDEO", "headless", 1);
    setenv("TALVOREN_AUDIO", "null", 1);
    unsetenv("TALVOREN_INPUT_RUN");
    unsetenv("TALVOREN_DRIVES");

    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addchdir_np(&fa, cab.c_str());
    posix_spawn_file_actions_addopen(&fa, 1, path("out.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    char* argv[] = {bin.data(), const_cast<char*>("run"), nullptr};
    pid_t pid = -1;
    ASSERT_EQ(posix_spawn(&pid, bin.c_str(), &fa, nullptr, argv, environ), 0);
    posix_spawn_file_actions_destroy(&fa);
    std::string got;
    int status = -1;
    for (int i = 0; i < 1200; ++i) { // a minute at most
        pollfd p{pty.master, POLLIN, 0};
        poll(&p, 1, 50);
        got += pty.take();
        if (waitpid(pid, &status, WNOHANG) == pid) break;
    }
    if (!WIFEXITED(status) && !WIFSIGNALED(status)) {
        kill(pid, SIGTERM);
        waitpid(pid, &status, 0);
    }
    got += pty.takeUntilQuiet();
    for (const char* v : {"TALVOREN_COM1", "TALVOREN_RUNTIME_DIR", "TALVOREN_INPUT",
                          "TALVOREN_VIDEO", "TALVOREN_AUDIO"})
        unsetenv(v);

    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << readFile("out.txt");
    std::string log = readFile("cabinet/Talvoren.LOG");
    EXPECT_NE(log.find(">>Stop  Game<< Emu:MAME Game:Brick Out"), std::string::npos) << log;
    // start-up, the game, the return start, the final exit
    EXPECT_EQ(got, kLogo + kBrickout + kLogo + kShutdown);
    EXPECT_NE(log.find("Displaying LCD file \"c:\\mame\\lcddir\\BRICKOUT.lcd\"."),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("Displaying LCD shutdown file."), std::string::npos) << log;
}

} // namespace
