// The settings file and the command line. Save then load: the file written
// after loading any input reads back to the very same file.
#include "tests/fuzz/fuzz_support.h"

#include "common/text.h"
#include "frontend/settings/settings.h"
#include "platform/dos/dos.h"

#include <cstdio>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    tlvfuzz::cabinet();
    // the file, then command-line words separated by NUL bytes
    std::vector<std::string> parts = tlvfuzz::pieces(data, size, 64);
    tlvfuzz::writeFile("talvoren.cfg", parts[0]);
    loadSettings("talvoren.cfg");
    std::vector<const char*> argv = {"talvoren", "1"};
    for (size_t i = 1; i < parts.size(); ++i)
        argv.push_back(parts[i].c_str());
    // "-help" prints the option list: no reader of outside input
    if (argv.size() <= 2 || (!txt::equalNoCase(argv[2], "-help") && std::string(argv[2]) != "-?"))
        parseCommandLine(static_cast<int>(argv.size()), argv.data(), "Talvoren 2.45");
    if (saveSettings("Talvoren 2.45", "talvoren.cfg") != 0) return 0;
    std::string first = tlvfuzz::readFile("talvoren.cfg");
    loadSettings("talvoren.cfg");
    saveSettings("Talvoren 2.45", "talvoren.cfg");
    std::string second = tlvfuzz::readFile("talvoren.cfg");
    tlvfuzz::check(first == second, "a saved settings file loads back unchanged");
    return 0;
}
