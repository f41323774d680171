// `tlvbios setup --boot USER DIR` and `--no-boot USER` against a root
// directory of the test's own (`--root`): a user of its /etc/passwd, the
// getty drop-in, the user's ~/.xinitrc and ~/.bash_profile, the cabinet.
#include "tests/support/tempdir.h"
#include "tests/support/unprivileged.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

class BootTest : public tlvtest::TempDirTest {
  protected:
    void SetUp() override {
        TempDirTest::SetUp();
        // a root as a Debian system has it: the user, its home, systemd's directory
        makeDir("root/etc/systemd/system");
        makeDir("root/home/arcade");
        writeFile("root/etc/passwd", "root:x:0:0:root:/root:/bin/bash\n"
                                     "arcade:x:61234:61234:Arcade:/home/arcade:/bin/bash\n"
                                     "quiet:x:61235:61235::/home/quiet:/bin/sh\n");
        writeFile("root/home/arcade/.profile", "# the user's own\n");
        if (geteuid() == 0) chown(path("root/home/arcade").c_str(), 61234, 61234);
    }
    // tlvbios with these words and --root; its exit code, what it said.
    int tlvbios(const std::string& words, std::string* said = nullptr) {
        std::string cmd = "'" + tlvtest::program("tlvbios") + "' " + words + " --root '" +
                          path("root") + "' >'" + path("said.txt") + "' 2>&1";
        int status = std::system(cmd.c_str());
        if (said) *said = readFile("said.txt");
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    // The root's entries as they were, without the times of directories
    // (a file made and taken away again touches its directory).
    std::string tree() {
        std::istringstream in(tlvtest::treeListing(path("root")));
        std::string line, out;
        while (std::getline(in, line)) {
            std::istringstream words(line);
            std::string name, type, size, mode;
            words >> name >> type >> size >> mode;
            out += type == "d" ? name + " d " + mode + "\n" : line + "\n";
        }
        return out;
    }
    std::string dropIn() {
        return "root/etc/systemd/system/getty@tty1.service.d/talvoren-autologin.conf";
    }
};

TEST_F(BootTest, BootAndNoBootRoundTripLeaveTheRootAsItWas) {
    makeDir("root/home/arcade/cab");
    writeFile("root/home/arcade/cab/talvoren.cfg", "logging=2\n");
    std::string before = tree();
    std::string said;
    ASSERT_EQ(tlvbios("setup --boot arcade /home/arcade/cab", &said), 0) << said;
    EXPECT_NE(said.find("tty1 logs arcade in"), std::string::npos) << said;
    // what a check of the cabinet says of it
    EXPECT_NE(said.find("ok      power-on: tty1 logs arcade in and starts the cabinet in X"),
              std::string::npos)
        << said;
    std::string getty = readFile(dropIn());
    EXPECT_NE(getty.find("\nExecStart=\nExecStart=-/sbin/agetty -o '-p -f -- \\\\u' --noclear "
                         "--autologin arcade - $TERM\n"),
              std::string::npos)
        << getty;
    std::string xinitrc = readFile("root/home/arcade/.xinitrc");
    EXPECT_NE(xinitrc.find("export TALVOREN_CABINET='/home/arcade/cab'\nexec '"), std::string::npos)
        << xinitrc;
    EXPECT_NE(xinitrc.find("/talvoren-kiosk'\n"), std::string::npos) << xinitrc;
    std::string profile = readFile("root/home/arcade/.bash_profile");
    // the user's own profile still runs; X only on tty1, only when none runs
    EXPECT_NE(profile.find(". ~/.profile"), std::string::npos) << profile;
    EXPECT_NE(profile.find("[ \"$(tty)\" = /dev/tty1 ]"), std::string::npos) << profile;
    EXPECT_NE(profile.find("[ -z \"${DISPLAY:-}\" ]"), std::string::npos) << profile;
    struct stat st;
    ASSERT_EQ(stat(path("root/home/arcade/.xinitrc").c_str(), &st), 0);
    // the user's own files stay the user's
    if (geteuid() == 0) {
        EXPECT_EQ(st.st_uid, 61234u);
    }
    EXPECT_EQ(st.st_mode & 0777, 0644u);
    // a second time changes nothing
    std::string once = tree();
    ASSERT_EQ(tlvbios("setup --boot arcade /home/arcade/cab", &said), 0) << said;
    EXPECT_EQ(tree(), once);
    EXPECT_NE(said.find("Kept"), std::string::npos) << said;
    // and --no-boot takes exactly that away
    ASSERT_EQ(tlvbios("setup --no-boot arcade", &said), 0) << said;
    EXPECT_EQ(tree(), before);
}

// Every file the boot set-up writes for systemd passes systemd's own check,
// read as the drop-in of the system's getty@.service.
TEST_F(BootTest, TheGettyDropInVerifies) {
    std::string getty;
    for (const char* dir : {"/lib/systemd/system", "/usr/lib/systemd/system"})
        if (fs::exists(std::string(dir) + "/getty@.service"))
            getty = std::string(dir) + "/getty@.service";
    if (getty.empty() || std::system("command -v systemd-analyze >/dev/null") != 0)
        GTEST_SKIP() << "no systemd here";
    makeDir("root/home/arcade/cab");
    writeFile("root/home/arcade/cab/talvoren.cfg", "logging=2\n");
    std::string said;
    ASSERT_EQ(tlvbios("setup --boot arcade /home/arcade/cab", &said), 0) << said;
    makeDir("units/getty@tty1.service.d");
    fs::copy_file(getty, path("units/getty@tty1.service"));
    fs::copy_file(path(dropIn()), path("units/getty@tty1.service.d/talvoren-autologin.conf"));
    std::string cmd = "cd '" + path("units") +
                      "' && systemd-analyze verify --man=no ./getty@tty1.service >'" +
                      path("verify.txt") + "' 2>&1";
    EXPECT_EQ(std::system(cmd.c_str()), 0) << readFile("verify.txt");
    EXPECT_EQ(readFile("verify.txt"), "");
}

// A file of those names that tlvbios did not write is never changed: the
// set-up says what it would write and stops before anything; --no-boot
// keeps it.
TEST_F(BootTest, FilesNotItsOwnAreNeverChanged) {
    makeDir("root/home/arcade/cab");
    writeFile("root/home/arcade/cab/talvoren.cfg", "logging=2\n");
    writeFile("root/home/arcade/.xinitrc", "exec xterm\n");
    std::string before = tree(), said;
    EXPECT_EQ(tlvbios("setup --boot arcade /home/arcade/cab", &said), 1);
    EXPECT_NE(said.find(path("root/home/arcade/.xinitrc") + " is there and was not written by "
                                                            "tlvbios"),
              std::string::npos)
        << said;
    EXPECT_NE(said.find("nothing was changed"), std::string::npos) << said;
    EXPECT_EQ(tree(), before);
    EXPECT_EQ(tlvbios("setup --no-boot arcade", &said), 0);
    EXPECT_NE(said.find("Kept " + path("root/home/arcade/.xinitrc")), std::string::npos) << said;
    EXPECT_EQ(readFile("root/home/arcade/.xinitrc"), "exec xterm\n");
}

// A user without a cabinet gets one, the user's own; wrong users and
// arguments are refused with the reason.
TEST_F(BootTest, TheCabinetIsMadeForTheUser) {
    std::string said;
    ASSERT_EQ(tlvbios("setup --boot arcade /home/arcade/cabinet", &said), 0) << said;
    EXPECT_TRUE(exists("root/home/arcade/cabinet/talvoren.cfg"));
    struct stat st;
    ASSERT_EQ(stat(path("root/home/arcade/cabinet/talvoren.cfg").c_str(), &st), 0);
    if (geteuid() == 0) {
        EXPECT_EQ(st.st_uid, 61234u);
    }
    const struct {
        const char* words;
        int code;
        const char* says;
    } refused[] = {
        {"setup --boot nobody /home/arcade/cabinet", 2, "there is no user nobody"},
        {"setup --boot root /root/cabinet", 2, "not as root"},
        {"setup --boot 'arc;ade' /home/arcade/cabinet", 2, "is not a user name"},
        {"setup --boot arcade cabinet", 2, "whole path"},
        {"setup --boot quiet /home/quiet/cabinet", 1, "login shell of quiet is /bin/sh"},
        {"setup --boot arcade", 2, "usage"},
    };
    for (const auto& r : refused) {
        EXPECT_EQ(tlvbios(r.words, &said), r.code) << r.words << ": " << said;
        EXPECT_NE(said.find(r.says), std::string::npos) << r.words << ": " << said;
    }
    EXPECT_FALSE(exists("root/home/quiet"));
}

// The set-up runs as root in a directory the user may have filled: a link
// the user left at a name it writes beside its files is replaced, never
// written through (root would overwrite whatever it points at).
TEST_F(BootTest, LinksInTheCabinetAreNeverWrittenThrough) {
    makeDir("root/home/arcade/cabinet");
    writeFile("victim", "the system's own\n");
    for (const char* name : {"talvoren.cfg.new", "mame.dat.new"})
        ASSERT_EQ(symlink(path("victim").c_str(),
                          path("root/home/arcade/cabinet/" + std::string(name)).c_str()),
                  0);
    std::string said;
    ASSERT_EQ(tlvbios("setup --boot arcade /home/arcade/cabinet", &said), 0) << said;
    EXPECT_EQ(readFile("victim"), "the system's own\n");
    EXPECT_NE(readFile("root/home/arcade/cabinet/talvoren.cfg").find("mamepath="),
              std::string::npos);
    EXPECT_FALSE(readFile("root/home/arcade/cabinet/mame.dat").empty());
    struct stat st;
    for (const char* name : {"talvoren.cfg", "mame.dat"}) {
        ASSERT_EQ(lstat(path("root/home/arcade/cabinet/" + std::string(name)).c_str(), &st), 0);
        EXPECT_TRUE(S_ISREG(st.st_mode)) << name;
    }
}

} // namespace
