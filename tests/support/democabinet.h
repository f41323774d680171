// A test directory laid out as tools/make-demo.sh lays out the demo cabinet
// (its template's files, MAME and the second emulator as the demo emulator,
// without ROM archives: each test adds its own), for whole runs of the
// programs headless under scripted input against a `tlvbios serve`.
#pragma once

#include "tests/support/tempdir.h"

#include <string>
#include <vector>

namespace tlvtest {

class DemoCabinetTest : public TempDirTest {
  protected:
    void SetUp() override;
    void TearDown() override;
    // A program of the build run to its end in the test directory.
    int runProgram(const char* name, const std::vector<std::string>& args,
                   std::string* out = nullptr);
    void startServer();
    // The front-end under the script, to its end (Esc after it until the
    // menu ends, whatever a failure left open); its exit code.
    int runMenu(const std::string& script);
    // What `tlvbios dump` prints.
    std::string dump();
    // A value of the settings file as written.
    std::string saved(const char* key);
    // A script line that writes the frame to a file of the test directory.
    std::string shot(const char* name);
    // The control menu (Start 2), its cursor moved down to an entry, taken.
    static std::string entry(int index);
    int server = -1;
};

} // namespace tlvtest
