// A fresh directory for one test, made the current directory and drive C.
#pragma once

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace tlvtest {

class TempDirTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;
    // A host path below the test directory.
    std::string path(const std::string& rel) const;
    void writeFile(const std::string& rel, const std::string& bytes) const;
    std::string readFile(const std::string& rel) const;
    bool exists(const std::string& rel) const;
    // A zip archive holding the named files (each with a line of text), as
    // the demo emulator wants a game's set: "NAME.zip" with "NAME.1".
    void writeZip(const std::string& rel, const std::vector<std::string>& files) const;
    void makeDir(const std::string& rel) const;
    std::string root;

  private:
    std::string savedCwd;
};

// The value of a key in a settings file as the front-end writes it ("?"
// when the key is missing).
std::string settingInFile(const std::string& fileText, const char* key);

// A program of the build (TLV_BIN_DIR), empty when the tests run elsewhere.
std::string program(const char* name);
// Starts a program with these arguments, without waiting; its pid.
int startProgram(const std::string& program, const std::vector<std::string>& args);
// Runs a program with these arguments to its end, its standard output into
// the host file outFile and, unless errFile is empty, its standard error into
// errFile. Its exit code; -1 when it did not exit.
int runToEnd(const std::string& program, const std::vector<std::string>& args,
             const std::string& outFile, const std::string& errFile = "");
// `tlvbios serve` of the build, once its socket stands in runtimeDir; its pid.
int startBiosServer(const std::string& runtimeDir);
// The stand-in program that prints its arguments.
std::string argEcho();

} // namespace tlvtest
