/*
 * Builds a complete small installation in the test directory and runs the real programs in it.
 * SetUp passes the runtime directory, video, audio, input and clock through the environment, which
 * each started program inherits. runMenu writes the script to the input file, starts the server if
 * none runs and waits for the front-end to end. entry and shot only build script text for it,
 * while saved reads back the settings file the run leaves.
 */
#include "tests/support/democabinet.h"

#include "tests/support/display.h"
#include "tests/support/mame.h"

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <sys/stat.h>
#include <sys/wait.h>

namespace tlvtest {

void DemoCabinetTest::SetUp() {
    TempDirTest::SetUp();
    mkdir(path("run").c_str(), 0700);
    setenv("TALVOREN_RUNTIME_DIR", path("run").c_str(), 1);
    setenv("TALVOREN_VIDEO", "headless", 1);
    setenv("TALVOREN_AUDIO", "null", 1);
    setenv("TALVOREN_INPUT", path("input.txt").c_str(), 1);
    unsetenv("TALVOREN_DRIVES");
    unsetenv("TALVOREN_INPUT_RUN");
    setenv("TALVOREN_CLOCK", "2026-06-01 12:00:00", 1); // no Christmas snow
    installFont();
    for (const char* f : {"talvoren.cfg", "console.app", "console.nms", "mame.dat", "talvoren.hlp"})
        writeFile(f, sourceFile(std::string("demo/template/") + f));
    // writeFile replaces the whole file, so the copy made by the loop above is read back and
    // written again with the extra line.
    writeFile("talvoren.cfg", readFile("talvoren.cfg") + "ticks=91\n");
    makeDir("mame/roms");
    makeDir("console/roms");
    std::filesystem::copy_file(program("tlvdemoemu"), path("mame/mame"));
    std::filesystem::copy_file(program("tlvdemoemu"), path("console/console"));
}

void DemoCabinetTest::TearDown() {
    // The pid is -1 without a server, and kill with -1 would signal every process it may. waitpid
    // then reaps the child.
    if (server > 0) {
        kill(server, SIGTERM);
        waitpid(server, nullptr, 0);
    }
    for (const char* v : {"TALVOREN_INPUT", "TALVOREN_VIDEO", "TALVOREN_AUDIO", "TALVOREN_CLOCK"})
        unsetenv(v);
    TempDirTest::TearDown();
}

int DemoCabinetTest::runProgram(const char* name, const std::vector<std::string>& args,
                                std::string* out) {
    int code = runToEnd(program(name), args, path("stdout.txt"));
    if (out) *out = readFile("stdout.txt");
    return code;
}

void DemoCabinetTest::startServer() {
    server = startBiosServer(path("run"));
}

int DemoCabinetTest::runMenu(const std::string& script) {
    writeFile("input.txt", script + "wait 100\ntap Esc\nwait 100\ntap Esc\nwait 100\ntap Esc\n");
    // A server already started, by the test or an earlier run, is kept.
    if (server <= 0) startServer();
    return runProgram("talvoren", {"1"});
}

std::string DemoCabinetTest::dump() {
    std::string out;
    runProgram("tlvbios", {"dump"}, &out);
    return out;
}

std::string DemoCabinetTest::saved(const char* key) {
    return settingInFile(readFile("talvoren.cfg"), key);
}

std::string DemoCabinetTest::shot(const char* name) {
    return "shot " + path(name) + "\n";
}

std::string DemoCabinetTest::entry(int index) {
    std::string s = "wait 100\ntap 2\nwait 100\n";
    // entry(2) taps Down twice between the opening 2 and the taking 1; entry(0) takes the entry
    // where the cursor starts.
    for (int i = 0; i < index; ++i)
        s += "tap Down\n";
    return s + "wait 100\ntap 1\nwait 100\n";
}

} // namespace tlvtest
