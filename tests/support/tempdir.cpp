/*
 * Gives each test its own directory and supplies the helpers that fill it, inspect it and start
 * programs in it. SetUp remembers the old current directory, enters the new one and makes it the
 * root of the DOS drives; TearDown goes back before deleting the tree. The file helpers take names
 * relative to root. The program helpers are free functions, which pass on the environment as it
 * stands at the call.
 */
#include "tests/support/tempdir.h"

#include "platform/dos/dos.h"

#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zip.h>

extern char** environ;

namespace tlvtest {

void TempDirTest::SetUp() {
    char cwd[PATH_MAX];
    savedCwd = getcwd(cwd, sizeof cwd) ? cwd : "/";
    std::string tmpl = std::filesystem::temp_directory_path().string() + "/tlvtest.XXXXXX";
    // mkdtemp writes the real name over the X's, so it needs the string's own buffer.
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    // Symbolic links in the temporary path are resolved, so root has the same form as what getcwd
    // reports.
    root = std::filesystem::canonical(tmpl).string();
    ASSERT_EQ(chdir(root.c_str()), 0);
    dos::initDrives("", root);
    dos::criticalErrorClear();
}

static void removeTree(const std::string& root) {
    std::error_code ec;
    // The error code keeps a failed removal from throwing out of TearDown.
    std::filesystem::remove_all(root, ec);
}

void TempDirTest::TearDown() {
    [[maybe_unused]] int r = chdir(savedCwd.c_str());
    dos::useRealClock();
    removeTree(root);
}

std::string TempDirTest::path(const std::string& rel) const {
    return root + "/" + rel;
}

void TempDirTest::writeFile(const std::string& rel, const std::string& bytes) const {
    std::filesystem::create_directories(std::filesystem::path(path(rel)).parent_path());
    std::ofstream out(path(rel), std::ios::binary);
    out << bytes;
}

void TempDirTest::writeZip(const std::string& rel, const std::vector<std::string>& files) const {
    std::filesystem::create_directories(std::filesystem::path(path(rel)).parent_path());
    int error = 0;
    zip_t* z = zip_open(path(rel).c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    ASSERT_NE(z, nullptr) << rel;
    for (const std::string& f : files) {
        // libzip does not copy this buffer and reads it only in zip_close, so it has to outlive
        // the loop body; hence static. The size leaves out the terminating zero.
        static const char kText[] = "a ROM of the demo\n";
        zip_source_t* src = zip_source_buffer(z, kText, sizeof kText - 1, 0);
        ASSERT_GE(zip_file_add(z, f.c_str(), src, ZIP_FL_OVERWRITE), 0) << f;
    }
    ASSERT_EQ(zip_close(z), 0) << rel;
}

std::string TempDirTest::readFile(const std::string& rel) const {
    std::ifstream in(path(rel), std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

bool TempDirTest::exists(const std::string& rel) const {
    // symlink_status looks at the link itself, so a link whose target is gone still exists here.
    return std::filesystem::exists(std::filesystem::symlink_status(path(rel)));
}

void TempDirTest::makeDir(const std::string& rel) const {
    std::filesystem::create_directories(path(rel));
}

std::string settingInFile(const std::string& cfg, const char* key) {
    // The line break before the key makes it match whole names only: looking for "ticks" does not
    // find "myticks=5". In "a=1\r\nticks=91\r\n" the value is "91". Without a later "\r" the value
    // runs to the end of the text.
    std::string k = std::string("\r\n") + key + "=";
    size_t at = cfg.find(k);
    if (at == std::string::npos) return "?";
    at += k.size();
    return cfg.substr(at, cfg.find('\r', at) - at);
}

std::string program(const char* name) {
    const char* dir = std::getenv("TLV_BIN_DIR");
    return dir ? std::string(dir) + "/" + name : std::string();
}

int startProgram(const std::string& program, const std::vector<std::string>& args) {
    // argv needs writable strings, and its pointers refer into these copies, which must not change
    // before the spawn.
    std::vector<std::string> words = args;
    std::string prog = program;
    std::vector<char*> argv{prog.data()};
    for (std::string& a : words)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    return posix_spawn(&pid, prog.c_str(), nullptr, nullptr, argv.data(), environ) == 0 ? pid : -1;
}

int runToEnd(const std::string& program, const std::vector<std::string>& args,
             const std::string& outFile, const std::string& errFile) {
    std::vector<std::string> words = args;
    std::string prog = program;
    std::vector<char*> argv{prog.data()};
    for (std::string& a : words)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    // The redirections are carried out in the child, so the test's own output stays where it was.
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 1, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (!errFile.empty())
        posix_spawn_file_actions_addopen(&fa, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0600);
    pid_t pid = -1;
    // As a wait status, -1 does not count as exited, so a failed spawn returns -1, as does death
    // by a signal.
    int status = -1;
    if (posix_spawn(&pid, prog.c_str(), &fa, nullptr, argv.data(), environ) == 0)
        waitpid(pid, &status, 0);
    posix_spawn_file_actions_destroy(&fa);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

int startBiosServer(const std::string& runtimeDir) {
    // The directory is not passed to the server: the caller must have set the environment to the
    // same one, as DemoCabinetTest::SetUp does with TALVOREN_RUNTIME_DIR.
    int server = startProgram(program("tlvbios"), {"serve"});
    struct stat st;
    std::string socket = runtimeDir + "/tlvbios.sock";
    // Waits at most 500 times 10 ms, about five seconds, then returns the pid even if no socket
    // has appeared.
    for (int i = 0; i < 500 && stat(socket.c_str(), &st) != 0; ++i)
        usleep(10000);
    return server;
}

std::string argEcho() {
    return program("tlv_argecho");
}

} // namespace tlvtest
