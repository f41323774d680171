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
    int server = -1;
};

} // namespace tlvtest
