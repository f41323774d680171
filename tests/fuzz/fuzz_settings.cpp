// The settings file and the command line. Save then load: the file written
// after loading any input reads back to the very same file. A file over the
// bound is not read: the defaults stand.
#include "tests/fuzz/fuzz_support.h"

#include "common/text.h"
#include "frontend/settings/log.h"
#include "frontend/settings/settings.h"
#include "platform/dos/dos.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

// The key part of every line, in order.
std::vector<std::string> keys(const std::string& file) {
    std::vector<std::string> out;
    size_t at = 0;
    while (at < file.size()) {
        size_t nl = file.find('\n', at);
        std::string line = file.substr(at, nl == std::string::npos ? std::string::npos : nl - at);
        out.push_back(line.substr(0, line.find('=')));
        at = nl == std::string::npos ? file.size() : nl + 1;
    }
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    tlvfuzz::cabinet();
    // the file, then command-line words separated by NUL bytes
    std::vector<std::string> parts = tlvfuzz::pieces(data, size, 64);
    tlvfuzz::writeFile("talvoren.cfg", parts[0]);
    if (tlvfuzz::overTextBound(parts[0].size())) {
        tlvfuzz::check(loadSettings("talvoren.cfg") == 0, "a file over its bound is not read");
        std::string read = settingsFileText("Talvoren 2.45");
        setDefaults();
        tlvfuzz::check(settingsFileText("Talvoren 2.45") == read,
                       "a file over its bound leaves the defaults");
    } else {
        loadSettings("talvoren.cfg");
    }
    textFileBound = kTextFileBound; // the file written back is read whole
    std::vector<const char*> argv = {"talvoren", "1"};
    for (size_t i = 1; i < parts.size(); ++i)
        argv.push_back(parts[i].c_str());
    // "-help" prints the option list: no reader of outside input
    if (argv.size() <= 2 || (!txt::equalNoCase(argv[2], "-help") && std::string(argv[2]) != "-?"))
        parseCommandLine(static_cast<int>(argv.size()), argv.data(), "Talvoren 2.45");
    // the text saveSettings writes, without its forced write to the disk (which
    // would leave the fuzzer at 40 runs a second)
    std::string first = settingsFileText("Talvoren 2.45");
    tlvfuzz::writeFile("talvoren.cfg", first);
    loadSettings("talvoren.cfg");
    std::string second = settingsFileText("Talvoren 2.45");
    // blanks at the ends of a value given on the command line do not survive
    // the file; every line and key does
    tlvfuzz::check(keys(first) == keys(second), "a saved settings file keeps its lines", first);
    tlvfuzz::writeFile("talvoren.cfg", second);
    loadSettings("talvoren.cfg");
    tlvfuzz::check(settingsFileText("Talvoren 2.45") == second,
                   "a saved settings file loads back unchanged", second);
    return 0;
}
